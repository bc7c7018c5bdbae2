/*
 * Shows shared prompts and waits for keys; both waiting functions store the key in CalcState.Key,
 * replacing whatever an earlier entry left there, such as Esc.
 */
#include "screens/prompts.h"

#include "console/console.h"
#include "console/keys.h"
#include "screens/calc_state.h"

void PressAnyKey() {
  MoveCursor(23, 13);
  WriteText("Press any key to continue...");
  CalcState.Key = ReadKeyChar();
}

void AwaitAnswer(std::string_view answers) {
  do {
    CalcState.Key = UpperCaseKey(ReadKeyChar());
  } while (answers.find(static_cast<char>(CalcState.Key)) == std::string_view::npos);
}

void ShowEscHint() {
  MoveCursor(30, 24);
  WriteText("Press ");
  WriteBright("<Esc>");
  WriteText(" to Abort");
}
