// Keys as a terminal delivers them in one burst (a paste, a fast typist, a slow link): every refused
// key is a bell of its own, in order with the echo around it; bytes that are no key (malformed
// UTF-8, mouse reports, paste markers) choose nothing at the menu; Ctrl-S and Ctrl-Q are keys, not
// the terminal's flow control.
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/e2e/terminal_session.h"
#include "tests/fixtures.h"

namespace {

constexpr const char* kEmptyGridRow = "Enter a 4-character or 6-character grid square:";

int BellsIn(const std::string& bytes) {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
}

std::string Visible(const std::string& bytes) {
  std::string text;
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x20 && byte < 0x7F) {
      text += ch;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      text += code;
    }
  }
  return text;
}

// Waits for `text`, then for the program to fall quiet.
void ReadPast(PtySession& session, const std::string& text) {
  ASSERT_NE(session.ReadUntil(text).find(text), std::string::npos) << "waiting for: " << text;
  session.ReadUntilQuiet();
}

// Counted on a bare pseudo-terminal: the bytes exactly as the program wrote them.
TEST(KeyBursts, EveryRefusedKeyOfABurstIsABellOfItsOwnInOrderWithTheEcho) {
  PtySession session(SessionOptions{});
  ReadPast(session, "Select an Option");

  session.Send("5");
  ReadPast(session, "for South)");
  session.Send("abcde");  // one write: five keys the decimal field refuses
  const std::string refused = session.ReadUntilQuiet();
  EXPECT_EQ(refused, "\a\a\a\a\a") << Visible(refused);  // nothing to redraw between them
  session.Send("-a.b");                                  // echo, bell, echo, bell
  const std::string mixed = session.ReadUntilQuiet();
  EXPECT_EQ(BellsIn(mixed), 2) << Visible(mixed);
  const std::size_t minus = mixed.find('-');
  const std::size_t first_bell = mixed.find('\a', minus == std::string::npos ? 0 : minus);
  const std::size_t point = mixed.find('.', first_bell == std::string::npos ? 0 : first_bell);
  const std::size_t second_bell = mixed.find('\a', point == std::string::npos ? 0 : point);
  EXPECT_TRUE(minus != std::string::npos && first_bell != std::string::npos && point != std::string::npos &&
              second_bell != std::string::npos)
      << "not in the order typed: " << Visible(mixed);

  session.Send("\x1b");
  ReadPast(session, "Select an Option");
  session.Send("6");
  ReadPast(session, "grid square");
  session.Send("12S4");  // four keys the first place of a square refuses
  const std::string grid = session.ReadUntilQuiet();
  EXPECT_EQ(BellsIn(grid), 4) << Visible(grid);

  session.Send("\x1b");
  ReadPast(session, "Select an Option");
  session.Send("x");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// Before, the overlong pair C1 B8 was an 'x' and ended the program, and the coordinate bytes of a
// mouse click were typed as keys (a click in column 56 is an 'X'). Whatever the bytes did, a menu
// key after them must still be the first choice the menu sees.
TEST(KeyBursts, BytesThatAreNoKeyChooseNothingAtTheMenu) {
  PtySession session(SessionOptions{});
  ReadPast(session, "Select an Option");
  struct StrayBytes {
    const char* what;
    std::string bytes;
    int bells;  // one per malformed byte, none for a report that goes whole
  };
  const StrayBytes strays[] = {
      {"overlong 'x'", "\xc1\xb8", 2},
      {"stray continuation bytes", "\x80\xbf", 2},
      {"a surrogate", "\xed\xa0\x80", 3},
      {"a character cut short by a letter", "\xe2\x94q", 2},
      {"an X10 mouse click in column 56", "\x1b[M X!", 0},
      {"an SGR mouse press and release", "\x1b[<0;56;1M\x1b[<0;56;1m", 0},
      {"bracketed paste markers", "\x1b[200~\x1b[201~", 0},
  };
  for (const StrayBytes& stray : strays) {
    session.Send(stray.bytes);
    const std::string output = session.ReadUntilQuiet();
    EXPECT_EQ(BellsIn(output), stray.bells) << stray.what << ": " << Visible(output);
    ASSERT_TRUE(ProcessRunning(session.pid())) << stray.what << " ended the program";
  }
  session.Send("x");
  int status = -1;
  double cpu_seconds = 0;
  ASSERT_TRUE(session.WaitForExit(kPatience, status, cpu_seconds))
      << "the menu did not take the x: one of the stray bytes started an option";
  EXPECT_EQ(status, 0);
}

// In a terminal with flow control on, as a fresh terminal has it: Ctrl-S would stop the program's
// output until Ctrl-Q. Both are keys the grid editor refuses with a bell, also after a suspend and
// fg, and the terminal gets its flow control back on exit.
TEST(KeyBursts, CtrlSAndCtrlQAreKeysInAnEditorBeforeAndAfterASuspend) {
  SessionOptions options;
  options.record_output = true;
  options.job_control_shell = true;
  TmuxSession session(options);
  session.WaitFor([](const Capture& s) { return s.Row(19).find("Select an Option") != std::string::npos; });
  const std::string modes = session.ReadFile("modes.before");
  ASSERT_NE(std::stoul(modes.substr(0, modes.find(':')), nullptr, 16) & IXON, 0u)
      << "the terminal should start with flow control on: " << modes;

  session.SendText("6");
  session.WaitFor([](const Capture& s) { return s.Row(11) == kEmptyGridRow; });
  const int bells = session.Bells();
  const auto shows = [&](const std::string& typed) {
    const std::string row = std::string(kEmptyGridRow) + " " + typed;
    const Capture screen = session.WaitFor([&](const Capture& s) { return s.Row(11) == row; });
    EXPECT_EQ(screen.Row(11), row) << screen.Text();
  };
  session.SendBytes(
      "\x13"
      "F\x11N");
  shows("FN");
  EXPECT_EQ(session.WaitForBells(bells + 2), bells + 2);

  session.SendKeys("C-z");
  session.WaitForText("Stopped");
  session.Resume();
  shows("FN");
  session.SendBytes(
      "\x13"
      "3");
  shows("FN3");
  EXPECT_EQ(session.WaitForBells(bells + 3), bells + 3);

  session.SendKeys("Escape");
  session.WaitFor([](const Capture& s) { return s.Row(19).find("Select an Option") != std::string::npos; });
  session.SendText("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.ModesRestored());
}

// The terminal's replies to queries, as a terminal multiplexer or another program's query brings
// them: an XTVERSION reply at the menu (it once ended the program with 0), an OSC colour reply and an
// APC in a latitude being typed (the OSC reply once abandoned the entry and chose option 1). Not one
// of their bytes is a key.
TEST(KeyBurstsEndToEnd, TerminalRepliesAreNoKeys) {
  TmuxSession session;
  session.WaitForText("Select an Option");
  session.SendBytes("\x1bP>|tmux 3.3a\x1b\\");
  session.SendBytes("\x1b]11;rgb:0000/0000/0000\x1b\\\x1b_Gi=1;OK\x1b\\\x1b[?1;2;6;9;15;16;17;18;21;22c");
  session.SendText("4");
  session.WaitForText("1 latitude in decimal degrees");
  session.SendText("41");
  session.SendBytes("\x1b]11;rgb:0000/0000/0000\x1b\\");
  session.SendBytes("\x1b]10;rgb:ffff/ffff/ffff\a\x1b_Gi=1;OK\x1b\\");
  session.SendText(".5\r");
  const Capture shown = session.WaitForText("1 longitude in decimal degrees");
  EXPECT_TRUE(Has(shown, "1 longitude in decimal degrees")) << shown.Text();
  EXPECT_TRUE(Has(shown, "(- for South): 41.5")) << shown.Text();
  EXPECT_NE(session.ProgramPid(), 0);
}

}  // namespace
