// The console operations every screen is drawn and read through, the failure stop, and the two
// prompts several screens share. The operations work on an in-memory Screen; a ConsoleDevice (the
// terminal front end, or a key script in tests) shows that screen and supplies the keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

// One key as the keyboard delivers it: a character, or 0 and the PC scan code of a key without one.
struct KeyPress {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
};

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Shows the screen, then waits for one key. Returns false without a key when Ctrl-Break (or a
  // signal that ends the program the same way) arrived while waiting.
  virtual bool WaitKey(const Screen& screen, KeyPress& key) = 0;
  // Ctrl-Break was pressed since the program started.
  virtual bool BreakRequested() = 0;
  // Drops the keys typed ahead.
  virtual void DiscardTypeahead() = 0;
  // Character 7 was just written: the terminal shows the screen as it now stands and then rings,
  // once per call, so a burst of refused keys is heard key by key and in order with the echo.
  virtual void Bell(const Screen&) {}
};

// How the program ends when it does not end from the main menu. Thrown by RuntimeError and by the
// Ctrl-Break check; caught only by main (and by tests). The message is written to standard output
// once the terminal is restored.
struct ProgramExit {
  int status = 0;
  std::string message;
};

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
void WriteLineEnd();
void Beep();
// Text in high intensity, then back to normal: how every screen shows the keys it offers.
void WriteBright(std::string_view text);

// The three characters that blank the cell left of the cursor and leave the cursor on it.
inline constexpr std::string_view kBackspaceErase = "\b \b";

// "Runtime error NNN at SSSS:OOOO." The location names the source line that gave up.
// (The caller's file and line come from the compiler builtins that both GCC and clang have.)
std::string RuntimeErrorMessage(int code, const char* file, int line);
[[noreturn]] void RuntimeError(int code, const char* file = __builtin_FILE(), int line = __builtin_LINE());

void PressAnyKey();
void ShowEscHint();
