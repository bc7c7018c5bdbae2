/*
 * Runs screen routines in-process against queued keys and reads back what they drew. SetUp
 * attaches the key script to the console, so a routine's key waits arrive in WaitKey, which hands
 * out the next key, signals a break or throws once the queue is empty. Run turns that throw into
 * false, and the readers can then examine the screen as the routine left it.
 */
#include "tests/screen_harness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

ScriptedKeys& ScriptedKeys::Type(std::string_view chars) {
  for (char ch : chars)
    keys_.push_back({KeyPress{static_cast<std::uint8_t>(ch), 0}});
  return *this;
}

ScriptedKeys& ScriptedKeys::Scan(std::uint8_t scan_code) {
  keys_.push_back({KeyPress{0, scan_code}});
  return *this;
}

ScriptedKeys& ScriptedKeys::Break() {
  keys_.push_back({KeyPress{}, true});
  return *this;
}

bool ScriptedKeys::WaitKey(const Screen& screen, KeyPress& key) {
  ++waits_;
  // Recorded before the empty check, so the wait that ends the script is kept too: three keys
  // typed and consumed give stages 0 to 3.
  if (recording_) stages_.push_back({screen, CalcState});
  if (keys_.empty()) throw ScriptExhausted{};
  const Entry entry = keys_.front();
  keys_.pop_front();
  if (entry.is_break) {
    // Stays set, so BreakRequested answers true from here on; key is left untouched.
    break_seen_ = true;
    return false;
  }
  key = entry.key;
  return true;
}

const Stage& ScriptedKeys::StageAfter(std::size_t typed) const {
  if (typed >= stages_.size()) {
    ADD_FAILURE() << "no key wait after " << typed << " keys: " << stages_.size() << " waits recorded";
    // Static, because the returned reference must outlive this call.
    static const Stage kNone{};
    return kNone;
  }
  return stages_[typed];
}

void ScreenTest::SetUp() {
  ResetCalcState();
  ResetConsole();
  AttachConsole(&keys);
  previous_directory_ = std::filesystem::current_path();
  char pattern[] = "/tmp/gridcalc-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  directory_ = pattern;
  std::filesystem::current_path(directory_);
}

void ScreenTest::TearDown() {
  AttachConsole(nullptr);
  ResetCalcState();
  // Leave the directory before deleting it; owner rights are restored first, since a test that
  // took them away would block the removal.
  std::filesystem::current_path(previous_directory_);
  std::error_code ignored;
  std::filesystem::permissions(directory_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(directory_, ignored);
}

void ScreenTest::WriteStoredFile(const std::string& content) {
  std::ofstream out(directory_ + "/DB.DAT", std::ios::binary);
  out << content;
}

std::string ScreenTest::ReadStoredFile() {
  std::ifstream in(directory_ + "/DB.DAT", std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool ScreenTest::StoredFileExists() {
  return std::filesystem::exists(directory_ + "/DB.DAT");
}

bool ScreenTest::Run(const std::function<void()>& routine) {
  try {
    routine();
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

// ScriptExhausted is not caught here, so a routine that asks for too many keys leaves by that
// exception.
ProgramExit ScreenTest::RunToExit(const std::function<void()>& routine) {
  try {
    routine();
  } catch (const ProgramExit& exit) {
    return exit;
  }
  ADD_FAILURE() << "the routine returned instead of ending the program";
  return ProgramExit{-1, ""};
}

namespace {
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}
}  // namespace

std::string Row(const Screen& screen, int row) {
  return TrimRight(screen.RowText(row));
}
std::string Row(int row) {
  return Row(ConsoleScreen(), row);
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  // Rows count from 1, so a blank screen brings last to 0 and gives empty text; text on rows 1 and
  // 3 alone keeps the empty line between.
  int last = Screen::kRows;
  while (last > 0 && Row(screen, last).empty())
    --last;
  for (int row = 1; row <= last; ++row)
    text += Row(screen, row) + (row < last ? "\n" : "");
  return text;
}
std::string ScreenText() {
  return ScreenText(ConsoleScreen());
}

std::string Intensity(const Screen& screen, int row) {
  std::string marks;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const Cell& cell = screen.At(column, row);
    // A bright A, a blank and a normal b give "^ .".
    marks.push_back(cell.ch == ' ' ? ' ' : (cell.bright ? '^' : '.'));
  }
  return TrimRight(marks);
}
std::string Intensity(int row) {
  return Intensity(ConsoleScreen(), row);
}

std::pair<int, int> Cursor(const Screen& screen) {
  return {screen.column(), screen.row()};
}
std::pair<int, int> Cursor() {
  return Cursor(ConsoleScreen());
}
int Beeps() {
  return ConsoleScreen().bells();
}
