/*
 * Both prompts leave the cursor after their text; the abort hint also ends in normal intensity,
 * whatever was set before.
 */
#include "console/prompts.h"

#include "app/calc_state.h"
#include "console/console.h"

void PressAnyKey() {
  MoveCursor(23, 13);
  WriteText("Press any key to continue...");
  CalcState.Key = ReadKeyChar();
}

void ShowEscHint() {
  MoveCursor(30, 24);
  WriteText("Press ");
  SetHighIntensity();
  WriteText("<Esc>");
  SetNormalIntensity();
  WriteText(" to Abort");
}
