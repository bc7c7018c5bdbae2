// In-process screen testing: a scripted key source behind the console and readers for the cell model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/console_device.h"
#include "console/program_exit.h"
#include "screens/calc_state.h"

// Thrown when a screen asks for a key the script does not have: the test has seen what it wanted.
struct ScriptExhausted {};

// What the program showed and held at one key wait: the screen as the key was asked for, and
// CalcState at that moment.
struct Stage {
  Screen screen;
  CalcStateRecord state;
};

class ScriptedKeys : public ConsoleDevice {
 public:
  // Plain characters, one key each ("\r" is Enter, "\x1b" Esc, "\b" backspace).
  ScriptedKeys& Type(std::string_view chars);
  // A key without a character: 0 followed by its scan code.
  ScriptedKeys& Scan(std::uint8_t scan_code);
  // Ctrl-Break, seen at the moment the screen asks for the key after the ones queued so far.
  ScriptedKeys& Break();

  bool WaitKey(const Screen& screen, KeyPress& key) override;
  bool BreakRequested() override { return break_seen_; }
  void DiscardTypeahead() override { keys_.clear(); }

  std::size_t remaining() const { return keys_.size(); }
  int waits() const { return waits_; }

  // From now on every key wait is kept as a Stage (the ones kept so far go), so that one run of a
  // many-step flow shows each of its steps.
  void RecordStages() {
    recording_ = true;
    stages_.clear();
  }
  // The stage at which the key after the first `typed` keys of the script was asked for (a key
  // without a character counts as one).
  const Stage& StageAfter(std::size_t typed) const;

 private:
  struct Entry {
    KeyPress key;
    bool is_break = false;
  };
  std::deque<Entry> keys_;
  bool break_seen_ = false;
  int waits_ = 0;
  bool recording_ = false;
  std::vector<Stage> stages_;
};

// Every screen test starts from a blank screen, a fresh CalcState and an empty key script, in a
// fresh empty directory of its own (so DB.DAT is the test's own).
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // DB.DAT in the test's directory.
  void WriteStoredFile(const std::string& content);
  std::string ReadStoredFile();
  bool StoredFileExists();
  const std::string& directory() const { return directory_; }

  // Runs a routine until it returns or asks for a key past the end of the script.
  // Returns true when it returned on its own.
  bool Run(const std::function<void()>& routine);
  // Runs a routine that must end the program; returns the exit it ended with.
  ProgramExit RunToExit(const std::function<void()>& routine);

  ScriptedKeys keys;

 private:
  std::string directory_;
  std::string previous_directory_;
};

// Readers of a screen; without one, of the console's screen as it is now.
// One row of the screen as text, trailing blanks removed (row counted from 1).
std::string Row(const Screen& screen, int row);
std::string Row(int row);
// The whole screen, rows joined by '\n', trailing blanks and trailing empty rows removed.
std::string ScreenText(const Screen& screen);
std::string ScreenText();
// A row's intensity: '^' under each bright non-blank cell, '.' under each normal non-blank cell,
// ' ' under blanks; trailing blanks removed.
std::string Intensity(const Screen& screen, int row);
std::string Intensity(int row);
// The cursor as (column, row).
std::pair<int, int> Cursor(const Screen& screen);
std::pair<int, int> Cursor();
int Beeps();
