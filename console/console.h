// The console operations every screen is drawn and read through. They work on an in-memory Screen; a
// ConsoleDevice (the terminal front end, or a key script in tests) shows that screen and supplies
// the keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen.h"
#include "core/extended.h"

class ConsoleDevice;

void AttachConsole(ConsoleDevice* device);
Screen& ConsoleScreen();
// A fresh screen in normal intensity with no key pending; the device stays attached.
void ResetConsole();

void ClearScreen();
void MoveCursor(int column, int row);
void ClearToLineEnd();
int CursorColumn();
std::uint8_t ReadKeyChar();
void SetHighIntensity();
void SetNormalIntensity();
void WriteText(std::string_view text);
// Writes text that came from outside (a grid square read from DB.DAT): every byte is shown as its
// glyph, so that a control character can neither move the cursor nor ring the bell.
void WriteGlyphs(std::string_view text);
void WriteChar(std::uint8_t ch);
void WriteInt(long value);
// The value in the fixed-point form of the number text, at the cursor.
void WriteFixed(const Extended& value, int width, int decimals);
void WriteLineEnd();
void Beep();
// Text in high intensity, then back to normal: how every screen shows the keys it offers.
void WriteBright(std::string_view text);

// The three characters that blank the cell left of the cursor and leave the cursor on it.
inline constexpr std::string_view kBackspaceErase = "\b \b";
