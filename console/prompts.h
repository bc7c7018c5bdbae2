// The two prompts several screens share.
#pragma once

// "Press any key to continue..." at its place; the key read is left in CalcState.Key.
void PressAnyKey();
// "Press <Esc> to Abort" on the bottom row, the key in high intensity.
void ShowEscHint();
