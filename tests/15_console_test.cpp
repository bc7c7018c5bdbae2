// The console operations over the scripted key source: keys, prompts, the failure stop and Ctrl-Break.
#include <gtest/gtest.h>

#include "screens/prompts.h"
#include "tests/screen_harness.h"

namespace {

class Console : public ScreenTest {};

TEST_F(Console, AKeyWithoutACharacterArrivesAsZeroThenItsScanCode) {
  // Scan(75) is one key press but takes two reads. The second read gets the held scan code without
  // waiting, hence two waits for three reads.
  keys.Scan(75).Type("a");
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_EQ(ReadKeyChar(), 75);  // 'K', as if typed
  EXPECT_EQ(ReadKeyChar(), 'a');
  EXPECT_EQ(keys.waits(), 2);
}

TEST_F(Console, WriteIntAndLineEnd) {
  MoveCursor(3, 4);
  WriteInt(-42);
  WriteInt(7);
  EXPECT_EQ(Row(4), "  -427");
  WriteLineEnd();
  EXPECT_EQ(Cursor(), (std::pair{1, 5}));
}

TEST_F(Console, BackspaceEraseBlanksTheCellLeftOfTheCursor) {
  MoveCursor(10, 2);
  // The text fills columns 10 to 12 and leaves the cursor on 13. The erase steps back to 12,
  // blanks it and stays there.
  WriteText("abc");
  WriteText(kBackspaceErase);
  EXPECT_EQ(Row(2), "         ab");
  EXPECT_EQ(Cursor(), (std::pair{12, 2}));
}

TEST_F(Console, PressAnyKeyAndEscHint) {
  // The key is queued first because PressAnyKey takes it from the script; it ends up in
  // CalcState.Key.
  keys.Type("q");
  ShowEscHint();
  // The hint's 20 characters start at column 30, so the cursor ends on 50.
  EXPECT_EQ(Cursor(), (std::pair{50, 24}));
  EXPECT_FALSE(ConsoleScreen().bright());
  PressAnyKey();
  EXPECT_EQ(Row(13), "                      Press any key to continue...");
  EXPECT_EQ(Row(24), "                             Press <Esc> to Abort");
  EXPECT_EQ(Intensity(24), "                             ..... ^^^^^ .. .....");
  EXPECT_EQ(CalcState.Key, 'q');
}

TEST_F(Console, RuntimeErrorMessageHasThreeDigitsAndALocation) {
  const ProgramExit exit = RunToExit([] { RuntimeError(2); });
  EXPECT_EQ(exit.status, 2);
  // 21 characters of lead text, four hex digits, a colon, four more digits and ".\r\n" make 33.
  // This must be an ASSERT, as the indexing below relies on the length.
  ASSERT_EQ(exit.message.size(), 33u);
  EXPECT_EQ(exit.message.substr(0, 21), "Runtime error 002 at ");
  EXPECT_EQ(exit.message[25], ':');
  EXPECT_EQ(exit.message.substr(30), ".\r\n");
  for (int i : {21, 22, 23, 24, 26, 27, 28, 29})
    EXPECT_TRUE(std::isxdigit(exit.message[i])) << exit.message;
  EXPECT_EQ(RunToExit([] { RuntimeError(106); }).message.substr(0, 18), "Runtime error 106 ");
}

TEST_F(Console, CtrlBreakDropsTypeaheadWritesCaretCAndEndsWith255) {
  keys.Type("a").Break().Type("bcd");
  MoveCursor(5, 7);
  const ProgramExit exit = RunToExit([] {
    EXPECT_EQ(ReadKeyChar(), 'a');
    ReadKeyChar();
  });
  EXPECT_EQ(exit.status, 255);
  // TerminalConsole::Finish compares its farewell with exactly this text to avoid showing ^C
  // twice, so the two must change together.
  EXPECT_EQ(exit.message, "^C\r\n");
  EXPECT_EQ(Row(7), "    ^C");
  EXPECT_EQ(Cursor(), (std::pair{1, 8}));
  EXPECT_EQ(keys.remaining(), 0u);
  // Seen again at the next screen write too.
  EXPECT_EQ(RunToExit([] { WriteChar('x'); }).status, 255);
}

}  // namespace
