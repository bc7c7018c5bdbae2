/*
 * Keeps one screen, the attached device and a half-delivered key as state shared by all the
 * functions here. Writing changes the screen in memory, and the device is handed it when a key is
 * awaited or the bell rings. Text passes through CheckBreak a character at a time, so Ctrl-Break
 * can end a long write midway by throwing ProgramExit.
 */
#include "console/console.h"

#include <string>

#include "console/console_device.h"
#include "console/program_exit.h"
#include "core/status_codes.h"

namespace {

Screen g_screen;
// Not owned. With none attached, writing still works but waiting for a key is a runtime error.
ConsoleDevice* g_device = nullptr;
bool g_scan_pending = false;
std::uint8_t g_pending_scan = 0;

// Ctrl-Break takes effect at the next key read or screen write: typed-ahead keys go, "^C" and a line
// end are written at the cursor, and the program ends with status 255.
void CheckBreak() {
  if (g_device == nullptr || !g_device->BreakRequested()) return;
  g_device->DiscardTypeahead();
  g_scan_pending = false;
  // Put is called directly: WriteChar would enter CheckBreak again while the break is still
  // reported.
  for (char ch : std::string_view("^C\r\n"))
    g_screen.Put(static_cast<std::uint8_t>(ch));
  throw ProgramExit{255, "^C\r\n"};
}

}  // namespace

void AttachConsole(ConsoleDevice* device) {
  g_device = device;
}
Screen& ConsoleScreen() {
  return g_screen;
}

void ResetConsole() {
  g_screen = Screen{};
  g_scan_pending = false;
  g_pending_scan = 0;
}

void ClearScreen() {
  CheckBreak();
  g_screen.Clear();
}

void MoveCursor(int column, int row) {
  g_screen.MoveTo(column, row);
}
void ClearToLineEnd() {
  CheckBreak();
  g_screen.ClearToLineEnd();
}
int CursorColumn() {
  return g_screen.column();
}
void SetHighIntensity() {
  g_screen.SetBright(true);
}
void SetNormalIntensity() {
  g_screen.SetBright(false);
}

std::uint8_t ReadKeyChar() {
  CheckBreak();
  if (g_scan_pending) {
    g_scan_pending = false;
    return g_pending_scan;
  }
  if (g_device == nullptr) RuntimeError(status::kConsoleReadError);
  KeyPress key;
  if (!g_device->WaitKey(g_screen, key)) {
    // A wait that ended by Ctrl-Break throws here, so the read error below is left for a wait that
    // failed without one.
    CheckBreak();
    RuntimeError(status::kConsoleReadError);
  }
  // A key without a character takes two calls: Up returns 0 now and its scan code 72 on the next
  // call, without waiting.
  if (key.ch == 0) {
    g_scan_pending = true;
    g_pending_scan = key.scan;
  }
  return key.ch;
}

void WriteChar(std::uint8_t ch) {
  CheckBreak();
  g_screen.Put(ch);
  if (ch == 7 && g_device != nullptr) g_device->Bell(g_screen);
}

void WriteText(std::string_view text) {
  for (char ch : text)
    WriteChar(static_cast<std::uint8_t>(ch));
}

void WriteGlyphs(std::string_view text) {
  for (char ch : text) {
    CheckBreak();
    g_screen.PutGlyph(static_cast<std::uint8_t>(ch));
  }
}

void WriteInt(long value) {
  WriteText(std::to_string(value));
}
void WriteLineEnd() {
  WriteText("\r\n");
}
void Beep() {
  WriteChar(7);
}

void WriteBright(std::string_view text) {
  SetHighIntensity();
  WriteText(text);
  SetNormalIntensity();
}
