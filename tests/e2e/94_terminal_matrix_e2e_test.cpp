// The program on the terminals users have, in a UTF-8 locale and in the C locale: the menu and a
// grid square box as they are shown (box characters, or + - | without UTF-8; bright keys), and the
// keys without a character reaching the editors as their PC scan codes, both as tmux sends them
// and as each terminal's own description says the terminal sends them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/terminal_session.h"
#include "tests/fixtures.h"

namespace {

constexpr const char* kGridPrompt = "Enter a 4-character or 6-character grid square: ";
// The prompt row with an empty square, as captured: trailing blanks are not kept.
constexpr const char* kEmptyGridRow = "Enter a 4-character or 6-character grid square:";

struct Terminal {
  const char* term;
  const char* lang;
  bool utf8() const { return std::string(lang) != "C"; }
};

// How a failing case names its terminal (and how ctest lists it).
void PrintTo(const Terminal& terminal, std::ostream* out) {
  *out << "TERM=" << terminal.term << " LANG=" << terminal.lang;
}

std::string NameOf(const testing::TestParamInfo<Terminal>& info) {
  std::string name = std::string(info.param.term) + "_" + (info.param.utf8() ? "UTF8" : "C");
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}

// The box as a UTF-8 terminal shows it; without UTF-8 the line characters become + - |.
const std::vector<std::string> kBoxRows = {
    "                   ┌────────────────────────────────┐ <── 41.750000 N",
    "                   │       Grid Square FN31pr       │",
    "                   │                                │",
    "                   │ The center of this grid square │",
    "                   │              is at:            │",
    "                   │         41.729167 North        │",
    "                   │         72.708333 West         │",
    "                   │                                │",
    "                   │  Press any key to continue...  │",
    "                   └────────────────────────────────┘ <── 41.708333 N",
    "                   │                                │",
    "               72.750000 W                      72.666667 W",
};

std::string InAscii(const std::string& row) {
  const std::pair<std::string, char> lines[] = {{"┌", '+'}, {"┐", '+'}, {"└", '+'},
                                                {"┘", '+'}, {"─", '-'}, {"│", '|'}};
  std::string out = row;
  for (const auto& [glyph, ascii] : lines) {
    for (std::size_t at; (at = out.find(glyph)) != std::string::npos;)
      out.replace(at, glyph.size(), 1, ascii);
  }
  return out;
}

// The bytes a terminal sends for a key, from its terminfo description; empty when it has none.
std::string TerminfoKey(const std::string& term, const std::string& capability) {
  const std::string command = "tput -T" + term + " " + capability + " 2>/dev/null";
  std::string bytes;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[64];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      bytes.append(buffer, count);
    pclose(pipe);
  }
  return bytes;
}

std::string Printable(const std::string& bytes) {
  std::string text;
  for (char ch : bytes)
    text += ch == '\x1b' ? std::string("\\E") : std::string(1, ch);
  return text;
}

// A key without a character and the character of its scan code, which the grid editor takes as if
// typed: Up is 72, 'H'; F1 is 59, ';'; F7 is 65, 'A'.
struct SpecialKey {
  const char* tmux_name;
  const char* capability;
  char scan_char;
};

const SpecialKey kSpecialKeys[] = {
    {"Up", "kcuu1", 'H'},   {"Down", "kcud1", 'P'}, {"Left", "kcub1", 'K'}, {"Right", "kcuf1", 'M'},
    {"Home", "khome", 'G'}, {"End", "kend", 'O'},   {"PPage", "kpp", 'I'},  {"NPage", "knp", 'Q'},
    {"IC", "kich1", 'R'},   {"DC", "kdch1", 'S'},   {"F1", "kf1", ';'},     {"F2", "kf2", '<'},
    {"F3", "kf3", '='},     {"F4", "kf4", '>'},     {"F5", "kf5", '?'},     {"F6", "kf6", '@'},
    {"F7", "kf7", 'A'},     {"F8", "kf8", 'B'},     {"F9", "kf9", 'C'},     {"F10", "kf10", 'D'},
};

// What one key does in the grid editor, started from an empty square: `prefix` is typed first to
// reach a place where the expected character is accepted; a key that types nothing is followed by a
// sentinel letter, so that the screen shows it typed nothing. `beeps`: the bells the terminal hears,
// one for each time the editor beeped.
struct Outcome {
  std::string prefix;
  bool needs_sentinel = false;
  std::string typed;  // what the key itself adds to the prefix
  int beeps = 0;
};

// The leading 0 beeps; the scan code's character is then filtered like a typed one, and beeps
// again where the square does not take it.
Outcome OfScanCode(char ch) {
  if (ch >= 'A' && ch <= 'R') return {"", false, std::string(1, ch), 1};
  if (ch >= 'S' && ch <= 'X') return {"FN31", false, std::string(1, static_cast<char>(ch + 32)), 1};
  return {"", true, "", 2};
}

class EveryTerminal : public testing::TestWithParam<Terminal> {
 protected:
  static SessionOptions Options() {
    SessionOptions options;
    options.term = GetParam().term;
    options.lang = GetParam().lang;
    options.db_dat = kFn31prFile;
    options.record_output = true;
    return options;
  }

  // Presses one key in the grid editor and checks what it typed and whether it beeped. `send`
  // gets the erasing of the previous square, the prefix and the sentinel to send around the key,
  // all in one go. Consecutive checks never expect the same square, so a screen not yet updated
  // cannot pass for the next one.
  void Check(const std::function<void(const std::string&, const std::string&, const std::string&)>& send,
             const Outcome& outcome, const std::string& what) {
    std::string sentinel;
    if (outcome.needs_sentinel) {
      sentinel = std::string(1, "ABCDEFGHIJKLMNOPQR"[sentinels_++ % 18]);
      if (outcome.prefix + sentinel == field_)
        sentinel = std::string(1, "ABCDEFGHIJKLMNOPQR"[sentinels_++ % 18]);
    }
    const std::string field = outcome.prefix + outcome.typed + sentinel;
    ASSERT_NE(field, field_) << what;
    send(std::string(field_.size(), '\x7f'), outcome.prefix, sentinel);
    field_ = field;
    const std::string row = kGridPrompt + field;
    const Capture screen = session_->WaitFor([&](const Capture& s) { return s.Row(11) == row; }, kQuickStep);
    EXPECT_EQ(screen.Row(11), row) << what;
    bells_ += outcome.beeps;
    EXPECT_EQ(session_->WaitForBells(bells_), bells_) << what;
    bells_ = session_->Bells();  // one fault, not one per key after it
  }

  TmuxSession* session_ = nullptr;
  std::string field_;
  int bells_ = 0;
  int sentinels_ = 0;
};

TEST_P(EveryTerminal, MenuAndGridBoxAsShownWithTheirBrightKeys) {
  TmuxSession session(Options());
  const Capture menu = session.WaitFor(ShowsMenu);
  EXPECT_EQ(menu.Row(6), "              GRID SQUARE/DISTANCE/BEARING CALCULATOR") << menu.Text();
  EXPECT_EQ(menu.Row(8), "     1) Distance & Bearing from Your Grid Square to Another Grid Square");
  EXPECT_EQ(menu.Row(14), "     7) Change Lat/Long Format (it is now set for Decimal Degrees)");
  EXPECT_EQ(menu.Row(16), "     X) Exit Program");
  EXPECT_EQ(menu.Row(19), "                 Select an Option (1-8 or X):");
  for (int row = 8; row <= 16; ++row)
    EXPECT_EQ(menu.intensity[row - 1].substr(0, 7), "     ^.") << row;
  EXPECT_EQ(menu.intensity[13], "     ^. ...... ........ ...... ... .. ... ... ... ^^^^^^^ ^^^^^^^.");
  EXPECT_EQ(menu.intensity[18], "                 ...... .. ...... .^.^ .. ^..");
  EXPECT_EQ(menu.cursor_column, 47);
  EXPECT_EQ(menu.cursor_row, 19);

  session.SendText("6");
  const Capture prompt = session.WaitForText(kEmptyGridRow);
  EXPECT_EQ(prompt.Row(24), "                             Press <Esc> to Abort");
  EXPECT_EQ(prompt.intensity[23], "                             ..... ^^^^^ .. .....");
  session.SendText("FN31PR");
  session.SendKeys("Enter");
  const Capture box = session.WaitForText("Grid Square FN31pr");
  for (std::size_t i = 0; i < kBoxRows.size(); ++i) {
    const std::string expected = GetParam().utf8() ? kBoxRows[i] : InAscii(kBoxRows[i]);
    EXPECT_EQ(box.Row(static_cast<int>(i) + 5), expected) << "row " << i + 5 << "\n" << box.Text();
  }
  session.SendText("k");
  session.WaitFor(ShowsMenu);
  session.SendText("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.ModesRestored());
}

TEST_P(EveryTerminal, KeysWithoutACharacterReachTheGridEditorAsTheirScanCodes) {
  TmuxSession session(Options());
  session_ = &session;
  session.WaitFor(ShowsMenu);
  session.SendText("6");
  session.WaitFor([](const Capture& s) { return s.Row(11) == kEmptyGridRow; });
  bells_ = session.Bells();

  // As tmux sends them: the same bytes whatever TERM the program was given.
  for (const SpecialKey& key : kSpecialKeys) {
    Check(
        [&](const std::string& erase, const std::string& prefix, const std::string& sentinel) {
          std::string keys;
          for (std::size_t i = 0; i < erase.size(); ++i)
            keys += "BSpace ";
          session.SendKeys(keys + prefix + " " + key.tmux_name + " " + sentinel);
        },
        OfScanCode(key.scan_char), std::string("tmux ") + key.tmux_name);
  }

  // As the terminal itself sends them, in the keypad mode its description gives them for.
  int described = 0;
  std::string missing;
  for (const SpecialKey& key : kSpecialKeys) {
    const std::string bytes = TerminfoKey(GetParam().term, key.capability);
    if (bytes.empty()) {
      missing += std::string(" ") + key.capability;
      continue;
    }
    ++described;
    Outcome outcome = OfScanCode(key.scan_char);
    // A VT100 has no F5-F10: its description gives those names to keypad keys (ESC O p is keypad
    // 0 ... ESC O y keypad 9, ESC O l the comma), which type as the keypad's characters.
    if (bytes.size() == 3 && bytes[1] == 'O' && bytes[2] >= 'p' && bytes[2] <= 'y') {
      outcome = {"FN", false, std::string(1, static_cast<char>('0' + bytes[2] - 'p')), 0};
    } else if (bytes == "\x1bOl") {
      outcome = {"", true, "", 0};
    }
    Check([&](const std::string& erase, const std::string& prefix,
              const std::string& sentinel) { session.SendBytes(erase + prefix + bytes + sentinel); },
          outcome, std::string(key.capability) + "=" + Printable(bytes));
  }
  std::printf("%s: %d keys described%s%s\n", GetParam().term, described, missing.empty() ? "" : ", none for",
              missing.c_str());
  EXPECT_GE(described, 8);  // every one of them has at least the cursor keys and F1-F4

  session.SendKeys("Escape");
  session.WaitFor(ShowsMenu);
  session.SendText("x");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// TERM=dumb, as in an editor's shell buffer: the screens cannot be placed, so the program says so
// and leaves before it draws anything or creates DB.DAT.
TEST(TerminalMatrix, ATerminalThatCannotPlaceTheCursorIsRefusedAtOnce) {
  SessionOptions options;
  options.term = "dumb";
  options.have_db = false;
  TmuxSession session(options);
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_TRUE(session.ModesRestored());
  const Capture screen = session.Screen();
  EXPECT_EQ(screen.Row(1),
            "gridcalc: a terminal of type \"dumb\" cannot place the cursor; set TERM to your te")
      << screen.Text();
  EXPECT_EQ(screen.Row(2), "rminal's type");
  EXPECT_EQ(access((session.directory() + "/DB.DAT").c_str(), F_OK), -1);
}

// A TERM no terminal description has is named in the refusal escaped: its bytes come from outside
// and could otherwise act on the very terminal the message is shown on (here retitle it).
TEST(TerminalMatrix, AnUnknownTermIsNamedEscaped) {
  SessionOptions options;
  options.term = "x\x1b]2;retitled\x07y";
  options.have_db = false;
  // ncurses keeps the screen it began when it refuses a terminal type: not the program's to free,
  // so the sanitizer's leak check (under the asan preset) is off for this one run.
  options.wrapper = "env ASAN_OPTIONS=detect_leaks=0";
  TmuxSession session(options);
  EXPECT_EQ(session.WaitForExit(), 1);
  const Capture screen = session.Screen();
  EXPECT_NE(screen.Text().find("gridcalc: cannot drive a terminal of type \"x\\x1b]2;retitled\\x07y\""),
            std::string::npos)
      << screen.Text();
}

INSTANTIATE_TEST_SUITE_P(TerminalMatrix, EveryTerminal,
                         testing::Values(Terminal{"xterm-256color", "C.UTF-8"},
                                         Terminal{"xterm-256color", "C"},
                                         Terminal{"tmux-256color", "C.UTF-8"}, Terminal{"tmux-256color", "C"},
                                         Terminal{"screen", "C.UTF-8"}, Terminal{"screen", "C"},
                                         Terminal{"linux", "C.UTF-8"}, Terminal{"linux", "C"},
                                         Terminal{"vt100", "C.UTF-8"}, Terminal{"vt100", "C"}),
                         NameOf);

}  // namespace
