// The real program in a real terminal: the ways out, and the terminal left as it was found. (The menu
// as each terminal shows it is in the terminal matrix.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e/terminal_session.h"

namespace {

TEST(TerminalEndToEnd, OptionSevenTwiceThenXEndsWithStatusZeroAndTheModesRestored) {
  TmuxSession session;
  session.WaitFor(ShowsMenu);
  session.SendText("7");
  EXPECT_EQ(session.WaitForText("Deg/Min/Sec").Row(14),
            "     7) Change Lat/Long Format (it is now set for Deg/Min/Sec)");
  session.SendText("7");
  EXPECT_EQ(session.WaitForText("Decimal Degrees").Row(14),
            "     7) Change Lat/Long Format (it is now set for Decimal Degrees)");
  session.SendKeys("Escape");  // Esc is no option: the menu is drawn again, at once
  // A key within the escape wait would make Esc x an Alt+X; a person's next key comes later.
  std::this_thread::sleep_for(kPastEscapeWait);
  session.SendText("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.ModesRestored());
  EXPECT_EQ(session.Screen().Text().find("GRID SQUARE"), std::string::npos);
}

TEST(TerminalEndToEnd, CtrlBreakShowsCaretCAndEndsWith255) {
  TmuxSession session;
  session.WaitFor(ShowsMenu);
  session.SendKeys("C-c");
  EXPECT_EQ(session.WaitForExit(), 255);
  EXPECT_TRUE(session.ModesRestored());
  EXPECT_NE(session.Screen().Text().find("^C"), std::string::npos);
}

TEST(TerminalEndToEnd, ATooSmallTerminalGetsAMessageAndTheMenuOnceItGrows) {
  SessionOptions options;
  options.columns = 60;
  options.rows = 20;
  TmuxSession session(options);
  const Capture small = session.WaitForText("needs a terminal");
  EXPECT_NE(small.Text().find("gridcalc needs a terminal of at least 80x25."), std::string::npos)
      << small.Text();
  EXPECT_NE(small.Text().find("This one is 60x20"), std::string::npos) << small.Text();
  session.SendText("7");  // keys typed while nothing can be seen do nothing
  session.Resize(80, 25);
  const Capture grown = session.WaitFor(ShowsMenu);
  EXPECT_EQ(grown.Row(14), "     7) Change Lat/Long Format (it is now set for Decimal Degrees)");
  EXPECT_EQ(grown.Text().find("needs a terminal"), std::string::npos);
  session.SendText("X");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(TerminalEndToEnd, StandardInputThatIsNotATerminalIsRefusedBeforeAnythingIsDrawn) {
  const std::string command = std::string(GRIDCALC_BINARY) + " </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, count);
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output, "gridcalc: standard input is not a terminal; run gridcalc in an interactive terminal\n");
}

}  // namespace
