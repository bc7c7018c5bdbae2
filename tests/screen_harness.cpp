#include "tests/screen_harness.h"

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

bool ScriptedKeys::WaitKey(const Screen&, KeyPress& key) {
  ++waits_;
  if (keys_.empty()) throw ScriptExhausted{};
  const Entry entry = keys_.front();
  keys_.pop_front();
  if (entry.is_break) {
    break_seen_ = true;
    return false;
  }
  key = entry.key;
  return true;
}

void ScreenTest::SetUp() {
  ResetCalcState();
  ResetConsole();
  AttachConsole(&keys);
}

void ScreenTest::TearDown() {
  AttachConsole(nullptr);
  ResetCalcState();
}

bool ScreenTest::Run(const std::function<void()>& routine) {
  try {
    routine();
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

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

std::string Row(int row) {
  return TrimRight(ConsoleScreen().RowText(row));
}

std::string ScreenText() {
  std::string text;
  int last = Screen::kRows;
  while (last > 0 && Row(last).empty())
    --last;
  for (int row = 1; row <= last; ++row)
    text += Row(row) + (row < last ? "\n" : "");
  return text;
}

std::string Intensity(int row) {
  std::string marks;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const Cell& cell = ConsoleScreen().At(column, row);
    marks.push_back(cell.ch == ' ' ? ' ' : (cell.bright ? '^' : '.'));
  }
  return TrimRight(marks);
}

std::pair<int, int> Cursor() {
  return {ConsoleScreen().column(), ConsoleScreen().row()};
}
int Beeps() {
  return ConsoleScreen().bells();
}
