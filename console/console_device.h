// What the console operations need of whatever shows the screen and supplies the keys: the terminal
// front end in the program, a key script in tests and fuzz targets.
#pragma once

#include <cstdint>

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
