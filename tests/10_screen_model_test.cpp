// The cell model: the character semantics every screen relies on.
#include <gtest/gtest.h>

#include "console/screen.h"

namespace {

// Sends the text byte by byte through Put, so control codes in it act on the cursor or the bell
// instead of being stored. The cast keeps a char above 127 from turning negative.
void PutAll(Screen& screen, std::string_view text) {
  for (char ch : text)
    screen.Put(static_cast<std::uint8_t>(ch));
}

TEST(ScreenModel, MovesOffTheScreenAreIgnored) {
  Screen screen;
  screen.MoveTo(10, 5);
  // Each pair breaks a different bound, or both at once. A move is dropped whole: {1, 26} has a
  // valid column, yet the column must stay 10.
  for (auto [column, row] : {std::pair{81, 5}, {10, 0}, {0, 1}, {1, 26}, {-3, -3}}) {
    screen.MoveTo(column, row);
    EXPECT_EQ(screen.column(), 10);
    EXPECT_EQ(screen.row(), 5);
  }
  screen.MoveTo(80, 25);
  EXPECT_EQ(screen.column(), 80);
  EXPECT_EQ(screen.row(), 25);
}

TEST(ScreenModel, ControlCharacters) {
  Screen screen;
  screen.MoveTo(5, 3);
  PutAll(screen, "ab\x07");
  EXPECT_EQ(screen.bells(), 1);
  EXPECT_EQ(screen.column(), 7);  // the bell shows nothing and does not move
  screen.Put(8);
  EXPECT_EQ(screen.column(), 6);
  EXPECT_EQ(screen.At(6, 3).ch, 'b');  // 8 erases nothing
  screen.Put(13);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 3);
  // The column is already 1 here, so this shows only the step down a row, not what 10 does to a
  // cursor further right.
  screen.Put(10);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 4);
  screen.Put(8);
  EXPECT_EQ(screen.column(), 1);  // never past column 1
  EXPECT_EQ(screen.row(), 4);
}

TEST(ScreenModel, EraseSequenceAtColumnOneStaysOnItsRow) {
  Screen screen;
  screen.MoveTo(80, 4);
  PutAll(screen, "z");  // wraps to (1,5)
  screen.MoveTo(1, 5);
  PutAll(screen, "q");
  screen.MoveTo(1, 5);
  // At column 1 the first 8 stays put, the blank replaces 'q' and moves to column 2, and the last
  // 8 returns to 1. Were 8 to back up onto row 4, the blank would wipe out the 'z'.
  PutAll(screen, "\b \b");
  EXPECT_EQ(screen.At(1, 5).ch, ' ');
  EXPECT_EQ(screen.At(80, 4).ch, 'z');
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 5);
}

TEST(ScreenModel, WrapsAfterColumnEightyAndScrollsOnTheLastRow) {
  Screen screen;
  screen.MoveTo(1, 1);
  PutAll(screen, "top");
  screen.MoveTo(79, 24);
  // 'y' fills (80,24) and the cursor wraps at once, without waiting for another character.
  PutAll(screen, "xy");
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 25);
  screen.SetBright(true);
  screen.MoveTo(80, 25);
  PutAll(screen, "w");  // passing the last cell scrolls everything up one row
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.At(1, 1).ch, ' ');  // "top" scrolled away
  EXPECT_EQ(screen.At(79, 23).ch, 'x');
  EXPECT_EQ(screen.At(80, 24).ch, 'w');
  EXPECT_TRUE(screen.At(80, 24).bright);
  EXPECT_TRUE(screen.At(1, 25).bright);  // the new row is blank in the current colours
  // A line feed on the last row scrolls too, so 'w' rises from row 24 to 23.
  PutAll(screen, "\n");
  EXPECT_EQ(screen.At(80, 23).ch, 'w');
}

TEST(ScreenModel, AGlyphWriteShowsControlCodesAsCells) {
  Screen screen;
  screen.MoveTo(79, 3);
  for (std::uint8_t ch : {std::uint8_t{7}, std::uint8_t{8}, std::uint8_t{10}})
    screen.PutGlyph(ch);
  EXPECT_EQ(screen.bells(), 0);
  EXPECT_EQ(screen.At(79, 3).ch, 7);
  EXPECT_EQ(screen.At(80, 3).ch, 8);
  EXPECT_EQ(screen.At(1, 4).ch, 10);  // wrapped like any character
  EXPECT_EQ(screen.column(), 2);
  EXPECT_EQ(screen.row(), 4);
}

TEST(ScreenModel, ClearsUseTheCurrentIntensityAndKeepOrMoveTheCursor) {
  Screen screen;
  screen.MoveTo(3, 2);
  PutAll(screen, "hello");
  // Column 5 holds the first 'l' of "hello" (columns 3 to 7). The clear includes the cell under
  // the cursor, so only "he" is left.
  screen.MoveTo(5, 2);
  screen.ClearToLineEnd();
  EXPECT_EQ(screen.RowText(2).substr(0, 10), "  he      ");
  EXPECT_EQ(screen.column(), 5);
  screen.SetBright(true);
  screen.Clear();
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.At(40, 12), (Cell{' ', true}));
}

}  // namespace
