// What the program sends to the terminal: one typed key costs a few bytes, never a redraw.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/e2e/terminal_session.h"

namespace {

TEST(OutputBytes, AnEchoedKeyCostsAHandfulOfBytes) {
  SessionOptions options;
  options.term = "xterm-256color";
  PtySession session(options);
  const std::string menu = session.ReadUntilQuiet();
  ASSERT_NE(menu.find("Select an Option"), std::string::npos);
  session.Send("6");  // the grid square editor
  ASSERT_NE(session.ReadUntilQuiet().find("grid square"), std::string::npos);
  for (const char* key : {"F", "n", "3"}) {
    session.Send(key);
    const std::string echo = session.ReadUntilQuiet();
    std::printf("echo of %s: %zu bytes\n", key, echo.size());
    EXPECT_GE(echo.size(), 1u);
    EXPECT_LE(echo.size(), 16u) << "echo of " << key;
  }
  session.Send("\x7f");  // backspace: blank one cell, step back
  const std::string erase = session.ReadUntilQuiet();
  std::printf("erase: %zu bytes\n", erase.size());
  EXPECT_LE(erase.size(), 16u);
  session.Send("\x1b");
  session.ReadUntilQuiet();
  session.Send("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  std::printf("first menu: %zu bytes\n", menu.size());
}

}  // namespace
