// The fixed-point form where it meets the console: written at the cursor.
#include "console/console.h"
#include "core/number_text.h"

void WriteFixed(const Extended& value, int width, int decimals) {
  WriteText(FixedText(value, width, decimals));
}
