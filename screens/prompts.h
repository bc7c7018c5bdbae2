// The two prompts several screens share.
#pragma once

#include <string_view>

// "Press any key to continue..." at its place; the key read is left in CalcState.Key.
void PressAnyKey();
// Reads keys until one of `answers` comes, a letter in either case, and leaves it in CalcState.Key
// (a letter as its capital). Every other key is passed over without a sound.
void AwaitAnswer(std::string_view answers);
// "Press <Esc> to Abort" on the bottom row, the key in high intensity.
void ShowEscHint();
