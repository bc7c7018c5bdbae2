// The numeric field editor: the key filter of each field kind, the echo, backspace, Enter and Esc.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "screens/edit_number.h"
#include "tests/screen_harness.h"

namespace {

// The kinds of field the editor tells apart. SetKind turns a kind into the CalcState flags, the
// test queues keys and places the cursor, and Run lets EditNumber consume them until Enter or Esc
// ends the edit or the keys run out. The outcome is then read from CalcState.Field and
// CalcState.Key, the beep count and the screen. Minutes and seconds share one kind because the
// same key filter serves both.
enum class Kind { kDecimal, kLatDegrees, kLonDegrees, kLatMinSec, kLonMinSec };

class EditNumberTest : public ScreenTest {
 protected:
  // EditNumber takes no arguments, so its field kind has to be in CalcState before the call. The
  // degrees matter to minutes and seconds: at 90 of latitude or 180 of longitude, either sign,
  // only zeros are let in.
  void SetKind(Kind kind, double deg = 0) {
    CalcState.UseDms = kind != Kind::kDecimal;
    CalcState.IsLat = kind == Kind::kLatDegrees || kind == Kind::kLatMinSec;
    CalcState.InMinSec = kind == Kind::kLatMinSec || kind == Kind::kLonMinSec;
    CalcState.Deg = deg;
  }
  // The field starts at (10, 5); nothing but its echo may reach the screen.
  void ExpectOnlyEcho(std::string_view field) {
    // Four newlines and nine blanks lead to column 10 of row 5. An empty field must leave the
    // whole screen empty, hence the separate case.
    EXPECT_EQ(ScreenText(), field.empty() ? "" : "\n\n\n\n" + std::string(9, ' ') + std::string(field));
    // The cursor rests one cell past the last echoed character, so "12" leaves it at column 12.
    EXPECT_EQ(Cursor(), (std::pair{10 + static_cast<int>(field.size()), 5}));
  }
};

struct FilterCase {
  const char* what;
  Kind kind;
  // The degrees entered before this field; the table sets them only for the minutes and seconds
  // kinds.
  double deg;
  std::string_view keys;  // ends with Enter
  std::string_view field;
  // One beep for each refused key. Backspace on an empty field is ignored without one.
  int beeps;
};

// A refused key is dropped and editing goes on, so the expected field is what is left of the typed
// keys. For "6906" in a minutes field, 6 and 9 beep as first digits, then 0 and 6 are taken: "06"
// with two beeps. A sign in a degrees field adds one place, so "-905" keeps "-90" and beeps once,
// and erasing the sign takes that place away again. The tens-digit rule looks at the first
// position only, which is why "59", backspace, "1" gives "51".
const FilterCase kFilterCases[] = {
    {"Enter on an empty field", Kind::kDecimal, 0, "\r", "", 0},
    {"a lone minus", Kind::kDecimal, 0, "-\r", "-", 0},
    {"a lone point", Kind::kDecimal, 0, ".\r", ".", 0},
    {"sign, digits and a point", Kind::kDecimal, 0, "+12.5\r", "+12.5", 0},
    {"a second point beeps", Kind::kDecimal, 0, "12.5.3\r", "12.53", 1},
    {"an erased point may be typed again", Kind::kDecimal, 0, "1.\b.5\r", "1.5", 0},
    {"a sign only on an empty field", Kind::kDecimal, 0, "1-+\r", "1", 2},
    {"erasing to empty allows a sign again", Kind::kDecimal, 0, "-1\b\b+7\r", "+7", 0},
    {"letters, space and control keys beep", Kind::kDecimal, 0, "a 1x\t\x03\r", "1", 5},
    {"backspace on an empty field is silent", Kind::kDecimal, 0, "\b\b5\r", "5", 0},
    {"a decimal field has no digit limit", Kind::kDecimal, 0, "-12345678901234567890.5\r",
     "-12345678901234567890.5", 0},
    {"exponent letters are not number keys", Kind::kDecimal, 0, "1e3\r", "13", 1},

    {"latitude degrees: a third digit beeps", Kind::kLatDegrees, 0, "905\r", "90", 1},
    {"latitude degrees: a third digit after a sign beeps", Kind::kLatDegrees, 0, "-905\r", "-90", 1},
    {"latitude degrees: the value is not checked", Kind::kLatDegrees, 0, "+999\r", "+99", 1},
    {"latitude degrees: no point", Kind::kLatDegrees, 0, "1.5\r", "15", 1},
    {"latitude degrees: an erased sign no longer lengthens the field", Kind::kLatDegrees, 0, "-\b123\r", "12",
     1},
    {"latitude degrees: sign only first", Kind::kLatDegrees, 0, "1-\r", "1", 1},
    {"longitude degrees: three digits", Kind::kLonDegrees, 0, "1799\r", "179", 1},
    {"longitude degrees: three digits after a sign", Kind::kLonDegrees, 0, "-1799\r", "-179", 1},
    {"longitude degrees: plus sign", Kind::kLonDegrees, 0, "+180\r", "+180", 0},
    {"longitude degrees: no point", Kind::kLonDegrees, 0, ".\r", "", 1},

    {"minutes: 7 as first digit beeps", Kind::kLatMinSec, 45, "7\r", "", 1},
    {"minutes: 6 to 9 only after the first digit", Kind::kLatMinSec, 45, "6906\r", "06", 2},
    {"minutes: a third digit beeps", Kind::kLatMinSec, 45, "591\r", "59", 1},
    {"minutes: after a backspace a digit is accepted", Kind::kLatMinSec, 45, "59\b1\r", "51", 0},
    {"minutes: no sign", Kind::kLatMinSec, 45, "-+5\r", "5", 2},
    {"minutes: no point", Kind::kLatMinSec, 45, "5.\r", "5", 1},
    {"seconds of a longitude: two digits", Kind::kLonMinSec, 120, "5959\r", "59", 2},
    {"latitude minus 90: only zeros", Kind::kLatMinSec, -90, "003\r", "00", 1},
    {"latitude 90: only zeros", Kind::kLatMinSec, 90, "10\r", "0", 1},
    {"latitude 89: anything", Kind::kLatMinSec, 89, "59\r", "59", 0},
    {"longitude minus 180: only zeros", Kind::kLonMinSec, -180, "103\r", "0", 2},
    {"longitude 90 is no limit", Kind::kLonMinSec, 90, "30\r", "30", 0},
    {"latitude 180 is no limit of its own", Kind::kLatMinSec, 180, "30\r", "30", 0},
};

TEST_F(EditNumberTest, FiltersEachKeyByTheFieldKind) {
  for (const FilterCase& c : kFilterCases) {
    SCOPED_TRACE(c.what);
    // All cases run in one fixture, so the state, screen and beep count of the case before must go
    // first. Choice and the kind are set after the resets, which would otherwise undo them.
    ResetCalcState();
    ResetConsole();
    CalcState.Choice = '5';
    SetKind(c.kind, c.deg);
    keys.Type(c.keys);
    // The editor echoes from wherever the cursor stands; it does not place the field itself.
    MoveCursor(10, 5);
    // Run is true only if EditNumber returned. A case that never ends its edit stops the table
    // here, since the checks below would read a half-finished field.
    ASSERT_TRUE(Run(EditNumber));
    EXPECT_EQ(CalcState.Field, c.field);
    // 13 is the code of Enter, which ends the edit but does not become part of the field.
    EXPECT_EQ(CalcState.Key, 13);
    EXPECT_EQ(Beeps(), c.beeps);
    ExpectOnlyEcho(c.field);
    EXPECT_EQ(keys.remaining(), 0u);
  }
}

TEST_F(EditNumberTest, BackspaceBlanksTheLastCellAndStepsBack) {
  CalcState.Choice = '5';
  // No Enter follows, so the edit is still open when the keys run out. That is why Run is false
  // below and the state seen is the one right after the second backspace.
  keys.Type("123\b\b");
  MoveCursor(10, 5);
  EXPECT_FALSE(Run(EditNumber));
  EXPECT_EQ(CalcState.Field, "1");
  EXPECT_EQ(Row(5), "         1");
  EXPECT_EQ(Cursor(), (std::pair{11, 5}));
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(EditNumberTest, EscReturnsWithThePartialTextOutsideTheFirstRun) {
  // Any choice but a blank means the first run is over, and then Esc may end the edit.
  CalcState.Choice = '2';
  SetKind(Kind::kLatMinSec, 10);
  // The 9 is typed apart because "\x1b9" would be read as one hex escape. It also shows that Esc
  // ends the edit at once, as the 9 must still be in the queue afterwards.
  keys.Type("3\x1b").Type("9");
  MoveCursor(10, 5);
  ASSERT_TRUE(Run(EditNumber));
  EXPECT_EQ(CalcState.Key, 27);
  EXPECT_EQ(CalcState.Field, "3");
  EXPECT_EQ(Beeps(), 0);
  EXPECT_EQ(keys.remaining(), 1u);
  ExpectOnlyEcho("3");
}

TEST_F(EditNumberTest, EscAtTheFirstKeyLeavesAnEmptyField) {
  CalcState.Choice = '4';
  keys.Type("\x1b");
  ASSERT_TRUE(Run(EditNumber));
  EXPECT_EQ(CalcState.Key, 27);
  EXPECT_TRUE(CalcState.Field.empty());
}

TEST_F(EditNumberTest, EscDuringTheFirstRunOnlyBeeps) {
  // A blank Choice marks the first run, in which Esc is refused like any wrong key. The digits on
  // both sides of it join up to "12".
  CalcState.Choice = ' ';
  keys.Type("1\x1b").Type("2\r");
  MoveCursor(10, 5);
  ASSERT_TRUE(Run(EditNumber));
  EXPECT_EQ(CalcState.Field, "12");
  EXPECT_EQ(CalcState.Key, 13);
  EXPECT_EQ(Beeps(), 1);
  ExpectOnlyEcho("12");
}

TEST_F(EditNumberTest, AKeyWithoutACharacterBeepsForItsZeroThenTypesItsScanCode) {
  CalcState.Choice = '5';
  keys.Scan(49).Type("\r");  // Alt+N: scan code 49 reads as '1'
  MoveCursor(10, 5);
  ASSERT_TRUE(Run(EditNumber));
  EXPECT_EQ(CalcState.Field, "1");
  EXPECT_EQ(Beeps(), 1);
  ExpectOnlyEcho("1");
}

TEST_F(EditNumberTest, AScanCodeThatIsNoNumberKeyBeepsTwice) {
  CalcState.Choice = '5';
  // Both halves are refused, the 0 and the 'H', so one key press gives two beeps.
  keys.Scan(72).Type("\r");  // cursor-up: 0, then 'H'
  MoveCursor(10, 5);
  ASSERT_TRUE(Run(EditNumber));
  EXPECT_TRUE(CalcState.Field.empty());
  EXPECT_EQ(Beeps(), 2);
}

// Column 80 takes no echo: the cursor would wrap onto the next row, where Backspace cannot reach.
// The refused key beeps and leaves Field, the screen and the cursor in step; erasing still works,
// and the freed column takes a key again.
TEST_F(EditNumberTest, AnEchoThatWouldLeaveTheRowIsRefusedButErasingStillWorks) {
  CalcState.Choice = '5';
  // From column 70 the ten digits fill columns 70 to 79 and leave the cursor at 80. The next 1, 2
  // and point are refused with three beeps, although a decimal field would otherwise accept them.
  // Backspace then frees column 79 for the 5.
  keys.Type("1234567890").Type("12.").Type("\b5\r");
  MoveCursor(70, 5);
  ASSERT_TRUE(Run(EditNumber));
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(CalcState.Field, "1234567895");
  EXPECT_EQ(Row(5), std::string(69, ' ') + "1234567895");
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(Cursor(), (std::pair{80, 5}));

  // Every character typed can be erased again, back to the field's first column.
  ResetConsole();
  // From column 50 there is room for 30 sevens, so the last ten beep. Of the 40 backspaces 30
  // erase and ten find the field empty, without a beep.
  keys.Type(std::string(40, '7')).Type(std::string(40, '\b')).Type("\r");
  MoveCursor(50, 9);
  ASSERT_TRUE(Run(EditNumber));
  EXPECT_EQ(Beeps(), 10);
  EXPECT_TRUE(CalcState.Field.empty());
  EXPECT_EQ(ScreenText(), "");
  // The first edit left ten characters in Field. Ending exactly on column 50 shows that a new edit
  // starts from an empty field, as leftovers would have let the backspaces go further left.
  EXPECT_EQ(Cursor(), (std::pair{50, 9}));
}

}  // namespace
