// The terminal front end: shows the cell model on a real terminal through ncurses and turns the
// terminal's input into PC keys. The only part of the program that knows a terminal exists.
#pragma once

#include <string>

#include "console/console_device.h"
#include "console/screen.h"

class TerminalConsole : public ConsoleDevice {
 public:
  TerminalConsole() = default;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;
  ~TerminalConsole() override;

  // Takes over the terminal on standard input and output. Returns false, with a one-line reason in
  // `error`, when there is no usable terminal; nothing has been drawn then.
  bool Start(std::string& error);
  // Gives the terminal back exactly as it was found. `last_screen` is shown first, so a terminal
  // without an alternate screen keeps it; `farewell` is written after the restore. Safe to call twice.
  void Finish(const Screen& last_screen, const std::string& farewell);

  bool WaitKey(const Screen& screen, KeyPress& key) override;
  bool BreakRequested() override;
  void DiscardTypeahead() override;
  void Bell(const Screen& screen) override;

 private:
  void Render(const Screen& screen);
  void RenderTooSmall();
  void HandleResize();
  void Suspend();                  // Ctrl-Z: gives the terminal back, stops, and on resume redraws everything
  bool ReadBytes(int timeout_ms);  // false on timeout or interruption

  bool started_ = false;
  bool utf8_ = false;
  bool too_small_ = false;
  bool full_redraw_ = true;
  Screen shown_;
  std::string input_;
};

// Whether standard input is a terminal the program can run on.
bool StandardInputIsTerminal();
