#include "screens/edit_number.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "console/console.h"
#include "console/keys.h"
#include "screens/calc_state.h"

namespace {

// What the filter knows of the field besides its kind (the kind comes from CalcState).
struct FieldSoFar {
  std::size_t count = 0;
  bool point_seen = false;
  bool sign_typed = false;
};

bool IsDigit(std::uint8_t key) {
  return key >= '0' && key <= '9';
}

bool KeyAccepted(std::uint8_t key, const FieldSoFar& field) {
  const bool sign = key == '+' || key == '-';
  const bool point = key == '.';
  const bool digit = IsDigit(key);
  if (!sign && !point && !digit) return key == ascii::kBackspace || key == ascii::kEnter;
  // A full field takes no more characters, so the text, the count and the echo stay in step. Nor
  // does column 80: its echo would take the cursor onto the next row, where Backspace (which never
  // leaves its row) could not come back to erase it.
  if (field.count >= FieldText::kCapacity) return false;
  if (CursorColumn() >= Screen::kColumns) return false;
  if (point && field.point_seen) return false;
  if (sign && field.count > 0) return false;
  if (!CalcState.UseDms) return true;

  if (point) return false;
  const std::size_t degree_digits = CalcState.IsLat ? 2 : 3;
  if (digit && field.count == degree_digits + (field.sign_typed ? 1 : 0)) return false;
  if (!CalcState.InMinSec) return true;

  if (sign) return false;
  if (digit && field.count == 2) return false;
  if (digit && field.count == 0 && key >= '6') return false;
  // At the pole or the antimeridian only zero minutes and seconds are left.
  const double limit = CalcState.IsLat ? 90.0 : 180.0;
  if (std::fabs(CalcState.Deg) == limit && key >= '1' && key <= '9') return false;
  return true;
}

}  // namespace

void EditNumber() {
  CalcState.Field.Clear();
  FieldSoFar field;
  for (;;) {
    const std::uint8_t key = ReadKeyChar();
    CalcState.Key = key;
    if (key == ascii::kEsc && CalcState.Choice != ' ') return;
    if (!KeyAccepted(key, field)) {
      Beep();
      continue;
    }
    if (key == ascii::kEnter) return;
    if (key == ascii::kBackspace) {
      if (field.count == 0) continue;
      WriteText(kBackspaceErase);
      if (CalcState.Field.back() == '.') field.point_seen = false;
      --field.count;
      CalcState.Field.Truncate(field.count);
      if (field.count == 0) field.sign_typed = false;
      continue;
    }
    if (key == '+' || key == '-') field.sign_typed = true;
    if (key == '.') field.point_seen = true;
    WriteChar(key);
    CalcState.Field.Append(static_cast<char>(key));
    ++field.count;
  }
}
