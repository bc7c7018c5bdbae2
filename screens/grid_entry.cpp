/*
 * Reads a Maidenhead square key by key and keeps two forms of it: capitals in CalcState.Grid for
 * calculation, and small fifth and sixth letters on screen. The prompt depends on CalcState.Choice
 * and, for a pair, on QthNo, which EnterGrid itself advances. Keys other than Esc are checked
 * against the number of characters already held, so a finished entry is four or six characters
 * long.
 */
#include "screens/grid_entry.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "screens/calc_state.h"
#include "screens/prompts.h"

namespace {

bool InRange(std::uint8_t key, char first, char last) {
  return key >= first && key <= last;
}

// Field letters, square digits, subsquare letters; Enter only once a whole square is typed.
bool GridKeyAccepted(std::uint8_t key, std::size_t count) {
  if (key == ascii::kBackspace) return true;
  switch (count) {
    case 0:
    case 1:
      return InRange(key, 'A', 'R');
    case 2:
    case 3:
      return InRange(key, '0', '9');
    // After four characters Enter ends the entry or a letter begins the subsquare; after five only
    // the second letter will do, so a five-character square cannot be finished.
    case 4:
      return InRange(key, 'A', 'X') || key == ascii::kEnter;
    case 5:
      return InRange(key, 'A', 'X');
    default:
      return key == ascii::kEnter;
  }
}

// Adding 32 turns a capital into its small letter, 'A' (65) into 'a' (97); the result is
// meaningful for capitals only.
std::uint8_t LowerOf(std::uint8_t ch) {
  return static_cast<std::uint8_t>(ch + 32);
}

}  // namespace

void GridDisplayForm(std::string_view grid) {
  // Built apart first: the text may be a view of Field itself.
  std::string form(grid.substr(0, 4));
  for (std::size_t i = 4; i < grid.size(); ++i)
    form.push_back(static_cast<char>(LowerOf(static_cast<std::uint8_t>(grid[i]))));
  CalcState.Field = form;
}

void EnterGrid() {
  ShowEscHint();
  MoveCursor(1, CalcState.QthNo == 1 ? 13 : 11);
  GridDisplayForm(CalcState.Grid);
  if (CalcState.Choice == '1') {
    WriteText("From ");
    WriteGlyphs(CalcState.Field);
    WriteText(" to: (");
  }
  WriteText("Enter a 4-character or 6-character grid square");
  ClearToLineEnd();
  switch (CalcState.Choice) {
    case '1':
      WriteText("): ");
      break;
    case '6':
      WriteText(": ");
      break;
    case '3':
      WriteText(" for QTH #");
      ++CalcState.QthNo;
      WriteBright(std::to_string(CalcState.QthNo));
      WriteText(": ");
      break;
    default:
      break;
  }

  // Cleared only now because the "From" line above is made from the old content.
  CalcState.Grid.Clear();
  for (;;) {
    const std::uint8_t key = UpperCaseKey(ReadKeyChar());
    CalcState.Key = key;
    // Characters typed before Esc stay in Grid, so callers test Key first.
    if (key == ascii::kEsc) return;
    const std::size_t count = CalcState.Grid.size();
    if (!GridKeyAccepted(key, count)) {
      Beep();
      continue;
    }
    if (key == ascii::kEnter) break;
    if (key == ascii::kBackspace) {
      if (count == 0) continue;
      WriteText(kBackspaceErase);
      CalcState.Grid.Truncate(count - 1);
      continue;
    }
    CalcState.Grid.Append(static_cast<char>(key));
    WriteChar(count < 4 ? key : LowerOf(key));
  }
  // The first square of a pair stays on screen while the second is asked for below it.
  if (CalcState.QthNo != 1) ClearScreen();
}
