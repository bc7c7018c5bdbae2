// Grid square entry: the key filter by position, echo, prompts and rows, and the display form.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "screens/grid_entry.h"
#include "tests/screen_harness.h"

namespace {

// Runs EnterGrid on scripted keys and checks what it leaves on the screen and in CalcState: the
// accepted square, the last key, the point number and the beeps. Start comes first in a case,
// because it resets state and console before setting the choice and point number that select the
// prompt. Run is expected true when Enter or Esc ends the entry, and false when the keys run out
// while it still waits. Tables of cases go through that cycle, and GridDisplayForm, which leaves
// its result in CalcState.Field, is also tested alone.
class GridEntry : public ScreenTest {
 protected:
  void Start(char choice, std::int16_t qth_no = 0) {
    ResetCalcState();
    ResetConsole();
    CalcState.Choice = static_cast<std::uint8_t>(choice);
    CalcState.QthNo = qth_no;
  }
};

const std::string kBase = "Enter a 4-character or 6-character grid square";

// The prompt row as Row() reads it: `prompt` and the display form of `grid`, trailing blanks trimmed.
std::string PromptRow(std::string_view prompt, std::string_view grid) {
  // Overwrites CalcState.Field, so a test that checks Field itself must do so before calling this
  // or form it again.
  GridDisplayForm(grid);
  std::string row = std::string(prompt) + std::string(CalcState.Field);
  while (!row.empty() && row.back() == ' ')
    row.pop_back();
  return row;
}

TEST_F(GridEntry, TypedInLowerCaseStoredInUpperCaseEchoedInDisplayForm) {
  Start('6');
  keys.Type("fn31pr");
  EXPECT_FALSE(Run(EnterGrid));
  EXPECT_EQ(Row(11), kBase + ": FN31pr");
  // Columns count from 1: 46 characters of prompt, 2 for the colon and blank and 6 typed fill
  // columns 1 to 54, so the cursor waits at 55.
  EXPECT_EQ(Cursor(), (std::pair{static_cast<int>(kBase.size()) + 9, 11}));
  EXPECT_EQ(CalcState.Grid, "FN31PR");
  // The key is kept in upper case too, although 'r' was typed.
  EXPECT_EQ(CalcState.Key, 'R');
  EXPECT_EQ(Beeps(), 0);
  GridDisplayForm(CalcState.Grid);
  EXPECT_EQ(CalcState.Field, "FN31pr");
}

struct KeyCase {
  std::string_view typed;  // accepted keys before the one tried
  char tried;
  bool accepted;
};

// Places one and two take A to R, three and four digits, five and six A to X, and a seventh takes
// nothing. Enter appears here just where it is refused; after four or six characters it would end
// the entry and Run would return true.
const KeyCase kKeyCases[] = {
    {"", 'A', true},        {"", 'R', true},        {"", 'r', true},         {"", 'S', false},
    {"", 'X', false},       {"", '1', false},       {"", ' ', false},        {"", '\r', false},
    {"F", 'R', true},       {"F", 's', false},      {"F", '0', false},       {"FN", '0', true},
    {"FN", '9', true},      {"FN", 'A', false},     {"FN", '\r', false},     {"FN3", '1', true},
    {"FN3", '\r', false},   {"FN3", 'a', false},    {"FN31", 'X', true},     {"FN31", 'x', true},
    {"FN31", 'Y', false},   {"FN31", 'z', false},   {"FN31", '5', false},    {"FN31", '-', false},
    {"FN31P", 'X', true},   {"FN31P", 'Y', false},  {"FN31P", '\r', false},  {"FN31P", '0', false},
    {"FN31PX", 'A', false}, {"FN31PX", '0', false}, {"FN31PX", '\t', false},
};

TEST_F(GridEntry, EachPlaceTakesItsOwnKeys) {
  for (const KeyCase& c : kKeyCases) {
    // The key is traced as its number, since Enter and Tab would not show as text.
    SCOPED_TRACE("after '" + std::string(c.typed) + "' key " + std::to_string(c.tried));
    Start('6');
    keys.Type(c.typed).Type(std::string(1, c.tried));
    EXPECT_FALSE(Run(EnterGrid));
    EXPECT_EQ(Beeps(), c.accepted ? 0 : 1);
    std::string expected(c.typed);
    if (c.accepted) expected.push_back(static_cast<char>(std::toupper(c.tried)));
    EXPECT_EQ(CalcState.Grid, expected);
    // A refused key must leave no echo, so the row is compared as well as the stored square.
    EXPECT_EQ(Row(11), PromptRow(kBase + ": ", expected));
  }
}

struct EndCase {
  std::string_view keys;  // ending with an accepted Enter
  std::string_view grid;
  int beeps;
};

// Backspace on an empty entry is silent, as the leading "\b\b" shows. In "SFYN31" the S and the Y
// each beep and are dropped, which leaves FN31 and two beeps.
const EndCase kEnds[] = {
    {"FN31\r", "FN31", 0},           {"fn31pr\r", "FN31PR", 0},
    {"FN31P\r\b\r", "FN31", 1},  // Enter after five characters beeps
    {"FN31\b\r1\r", "FN31", 1},  // and after three
    {"\b\bFN31PR\b\b\r", "FN31", 0}, {"SFYN31\r", "FN31", 2},
    {"FN31PR7A\r", "FN31PR", 2},  // no seventh character
    {"rr99xx\r", "RR99XX", 0},
};

TEST_F(GridEntry, EnterEndsOnlyAWholeSquare) {
  for (const EndCase& c : kEnds) {
    SCOPED_TRACE(std::string(c.keys.substr(0, c.keys.size() - 1)));
    Start('6', 1);  // the one case that keeps the screen after Enter
    keys.Type(c.keys);
    ASSERT_TRUE(Run(EnterGrid));
    EXPECT_EQ(CalcState.Grid, c.grid);
    EXPECT_EQ(CalcState.Key, 13);
    EXPECT_EQ(Beeps(), c.beeps);
    GridDisplayForm(c.grid);
    const std::string shown = kBase + ": " + std::string(CalcState.Field);
    // Point number 1 moves the prompt from row 11 to row 13.
    EXPECT_EQ(Row(13), shown);
    EXPECT_EQ(Cursor(), (std::pair{static_cast<int>(shown.size()) + 1, 13}));
    EXPECT_EQ(keys.remaining(), 0u);
  }
}

TEST_F(GridEntry, CursorUpBeepsForItsZeroThenTypesH) {
  Start('6');
  // A cursor key arrives as two characters, a zero and then its scan code. 72 is also the code of
  // 'H', which the first place accepts.
  keys.Scan(72);
  EXPECT_FALSE(Run(EnterGrid));
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(CalcState.Grid, "H");
  EXPECT_EQ(Row(11), kBase + ": H");
}

TEST_F(GridEntry, EscReturnsAtOnceWithWhatWasTyped) {
  // Unlike Enter, Esc is taken at any length, so incomplete squares are tried as well.
  for (std::string_view typed : {"", "F", "FN3", "FN31P", "FN31PR"}) {
    SCOPED_TRACE(std::string(typed));
    Start('3');
    keys.Type(typed).Type("\x1b");
    ASSERT_TRUE(Run(EnterGrid));
    EXPECT_EQ(CalcState.Key, 27);
    EXPECT_EQ(CalcState.Grid, typed);
    EXPECT_EQ(CalcState.QthNo, 1);                                  // the raise stays
    EXPECT_EQ(Row(11), PromptRow(kBase + " for QTH #1: ", typed));  // not cleared
    EXPECT_EQ(Beeps(), 0);
  }
}

TEST_F(GridEntry, EscHintAndEscAlsoDuringTheFirstRun) {
  Start(' ');
  keys.Type("\x1b");
  ASSERT_TRUE(Run(EnterGrid));
  EXPECT_EQ(CalcState.Key, 27);
  EXPECT_EQ(Row(24), std::string(29, ' ') + "Press <Esc> to Abort");
}

struct PromptCase {
  char choice;
  std::int16_t qth_no;
  std::string_view grid;  // the square option 1 measures from
  int row;
  std::string_view text;  // the prompt, trailing blank included
  int bright_column;      // 0: nothing bright
  // Choice '3' raises the number by one before prompting; the other choices leave it alone.
  std::int16_t qth_after;
};

// The row follows the point number on entry, before any raise: 1 gives row 13, while 0 and 2 give
// row 11. So '3' with 1 prompts on row 13 but already names QTH #2. Column 57 is that digit, after
// 46 characters of base text and 10 of " for QTH #".
const PromptCase kPrompts[] = {
    {'1', 0, "FN31PR", 11, "From FN31pr to: (Enter a 4-character or 6-character grid square): ", 0, 0},
    {'1', 2, "JO22", 11, "From JO22 to: (Enter a 4-character or 6-character grid square): ", 0, 2},
    {'1', 1, "FN31PR", 13, "From FN31pr to: (Enter a 4-character or 6-character grid square): ", 0, 1},
    {'6', 0, "", 11, "Enter a 4-character or 6-character grid square: ", 0, 0},
    {'6', 1, "", 13, "Enter a 4-character or 6-character grid square: ", 0, 1},
    {'3', 0, "", 11, "Enter a 4-character or 6-character grid square for QTH #1: ", 57, 1},
    {'3', 1, "FN31", 13, "Enter a 4-character or 6-character grid square for QTH #2: ", 57, 2},
    {'5', 0, "", 11, "Enter a 4-character or 6-character grid square", 0, 0},
    {' ', 0, "", 11, "Enter a 4-character or 6-character grid square", 0, 0},
};

// The intensity marks of a row holding `text`, bright only at `bright_column`.
std::string Marks(std::string_view text, int bright_column) {
  std::string marks;
  for (std::size_t i = 0; i < text.size(); ++i)
    marks.push_back(text[i] == ' ' ? ' ' : (static_cast<int>(i) + 1 == bright_column ? '^' : '.'));
  while (!marks.empty() && marks.back() == ' ')
    marks.pop_back();
  return marks;
}

TEST_F(GridEntry, PromptByChoiceAndPointNumber) {
  for (const PromptCase& c : kPrompts) {
    SCOPED_TRACE(std::string("choice '") + c.choice + "' QthNo " + std::to_string(c.qth_no));
    Start(c.choice, c.qth_no);
    // Set after Start, which resets the state. Option 1 quotes this square in its prompt, and the
    // entry then begins with an empty Grid.
    CalcState.Grid = c.grid;
    MoveCursor(1, c.row);
    WriteText(std::string(80, 'x'));  // an earlier screen's text: the prompt row is cleared behind it
    EXPECT_FALSE(Run(EnterGrid));
    EXPECT_EQ(Row(c.row), PromptRow(c.text, ""));
    EXPECT_EQ(Intensity(c.row), Marks(c.text, c.bright_column));
    // Row() trims the prompt's trailing blank, so it is the cursor column that proves the blank
    // was written.
    EXPECT_EQ(Cursor(), (std::pair{static_cast<int>(c.text.size()) + 1, c.row}));
    EXPECT_EQ(CalcState.QthNo, c.qth_after);
    EXPECT_TRUE(CalcState.Grid.empty());
    EXPECT_EQ(Row(24), std::string(29, ' ') + "Press <Esc> to Abort");
    EXPECT_FALSE(ConsoleScreen().bright());
  }
}

struct ClearCase {
  char choice;
  std::int16_t qth_no;
  bool cleared;
};

// What counts is the number after the raise: '3' entered with 0 has become 1 and keeps the screen,
// while '3' entered with 1 has become 2 and clears it.
const ClearCase kClears[] = {
    {'3', 0, false},  // first square of a pair: it stays while the second is asked for
    {'3', 1, true},  {'6', 0, true}, {'6', 2, true}, {'1', 0, true}, {'6', 1, false}, {'1', 1, false},
};

TEST_F(GridEntry, ScreenIsClearedAfterEnterUnlessThePointNumberIsOne) {
  for (const ClearCase& c : kClears) {
    SCOPED_TRACE(std::string("choice '") + c.choice + "' QthNo " + std::to_string(c.qth_no));
    Start(c.choice, c.qth_no);
    keys.Type("FN31\r");
    ASSERT_TRUE(Run(EnterGrid));
    EXPECT_EQ(ScreenText().empty(), c.cleared);
    if (c.cleared) {
      EXPECT_EQ(Cursor(), (std::pair{1, 1}));
    }
    EXPECT_EQ(CalcState.Grid, "FN31");
  }
}

struct FormCase {
  std::string_view grid;
  std::string_view form;
};

const FormCase kForms[] = {
    {"FN31PR", "FN31pr"}, {"FN31", "FN31"}, {"", ""},
    {"FN31P", "FN31p"},   {"FN3", "FN3"},   {"AA00XX", "AA00xx"},
};

TEST_F(GridEntry, DisplayFormLowersTheSubsquareOnly) {
  for (const FormCase& c : kForms) {
    // Old text in Field shows whether the form replaces it, above all for the empty square, whose
    // form is empty.
    CalcState.Field = "left over";
    GridDisplayForm(c.grid);
    EXPECT_EQ(CalcState.Field, c.form) << c.grid;
  }
  EXPECT_EQ(ScreenText(), "");
  CalcState.Field = "JO22AB";  // its own text as the argument
  // Input and output are the same field here, so writing the form must not spoil text still to be
  // read.
  GridDisplayForm(CalcState.Field);
  EXPECT_EQ(CalcState.Field, "JO22ab");
}

}  // namespace
