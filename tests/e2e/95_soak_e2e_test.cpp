// Tens of thousands of random keys through every screen in a real terminal: printable characters,
// control characters, Esc, Alt combinations, cursor and function key sequences and junk sequences.
// The program must neither end nor hang nor grow, must still compute right afterwards, and must
// leave from the menu with status 0 and the terminal as it found it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/terminal_session.h"

namespace {

constexpr const char* kFn31prFile = " 4.17140000000000E+0001\r\n 7.27270000000000E+0001\r\nFN31PR\r\n";
constexpr std::uint32_t kSeed = 0x6d1dca1c;
constexpr int kKeysPerScreen = 3000;
// The program is built as this test is; under AddressSanitizer its memory is no measure of leaks.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

bool Has(const Capture& screen, const std::string& text) {
  return screen.Text().find(text) != std::string::npos;
}

bool ShowsMenu(const Capture& screen) {
  return screen.Row(19).find("Select an Option") != std::string::npos;
}

bool SameScreen(const Capture& a, const Capture& b) {
  return a.rows == b.rows && a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row;
}

// The characters the terminal itself acts on instead of passing them on: interrupt, quit and
// suspend, and the flow control pair (a stray stop would freeze the output), from `stty -g`.
std::set<char> TerminalControlCharacters(const std::string& stty_g) {
  std::vector<unsigned> fields;
  std::stringstream in(stty_g);
  for (std::string field; std::getline(in, field, ':');)
    fields.push_back(static_cast<unsigned>(std::stoul(field, nullptr, 16)));
  std::set<char> controls;
  // After the four flag words come c_cc: VINTR 0, VQUIT 1, VSTART 8, VSTOP 9, VSUSP 10.
  for (std::size_t index : {0u, 1u, 8u, 9u, 10u}) {
    if (fields.size() > 4 + index) controls.insert(static_cast<char>(fields[4 + index]));
  }
  return controls;
}

// Key sequences of common terminals, a few modified and junk ones among them.
const char* const kSequences[] = {
    "\x1b[A",   "\x1b[B",   "\x1b[C",   "\x1b[D",   "\x1bOA",   "\x1bOD",    "\x1b[H",       "\x1b[F",
    "\x1bOH",   "\x1bOF",   "\x1b[1~",  "\x1b[2~",  "\x1b[3~",  "\x1b[4~",   "\x1b[5~",      "\x1b[6~",
    "\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~", "\x1b[17~",  "\x1b[18~",     "\x1b[19~",
    "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~", "\x1b[[A",  "\x1b[[E",   "\x1b[1;5A",    "\x1b[1;2P",
    "\x1bOM",   "\x1bOp",   "\x1bOt",   "\x1bOn",   "\x1bOk",   "\x1bOm",    "\x1b[<0;9;9M", "\x1b[I",
    "\x1b[O",   "\x1b[99~", "\x1b[",    "\x1bO",    "\x1b[1;",  "\x1b[\x01", "\x1b[Z",       "\x1b[200~",
};

const char* const kUtf8Characters[] = {"é", "ü", "°", "─", "€", "ß", "£", "┌"};

// Everything a careless hand, a cat on the keyboard or a confused terminal might send. Never an
// x: at the menu it would end the run; nor Esc 1, Alt+1, whose scan code 120 is an x too.
std::string RandomKeys(std::mt19937& random, int count, const std::set<char>& excluded, int& sent) {
  const std::string editing = "0123456789.+-ABCDEFGHIJKLMNOPQRSTUVWabcdefghijklmnopqrstuvw";
  std::string keys;
  const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  for (int i = 0; i < count; ++i) {
    const int kind = pick(100);
    if (kind < 35) {
      keys += editing[static_cast<std::size_t>(pick(static_cast<int>(editing.size())))];
    } else if (kind < 55) {
      keys += static_cast<char>(0x20 + pick(0x5F));
    } else if (kind < 63) {
      keys += '\r';
    } else if (kind < 71) {
      keys += pick(2) == 0 ? '\x7f' : '\b';
    } else if (kind < 76) {
      const char control = static_cast<char>(pick(0x20));
      if (excluded.count(control) == 0) keys += control;
    } else if (kind < 82) {
      keys += '\x1b';
    } else if (kind < 94) {
      keys += kSequences[pick(sizeof kSequences / sizeof kSequences[0])];
    } else if (kind < 97) {
      keys += std::string("\x1b") + static_cast<char>('a' + pick(26));  // Alt with a letter
    } else {
      keys += kUtf8Characters[pick(sizeof kUtf8Characters / sizeof kUtf8Characters[0])];
    }
  }
  for (char& ch : keys) {
    if (ch == 'x' || ch == 'X') ch = 'w';
    if (excluded.count(ch) != 0) ch = '\x01';
  }
  for (std::size_t at; (at = keys.find("\x1b"
                                       "1")) != std::string::npos;)
    keys[at + 1] = '2';
  sent += count;
  return keys;
}

// Waits until the program has eaten what it was sent: nothing left in the terminal's input, the
// program asleep waiting for a key, and the screen unchanged over several looks. One look is not
// enough on a busy machine: tmux may still hold part of a flood it has not yet written to the
// terminal, so a menu passed through on the way can look like the end.
Capture Settled(TmuxSession& session, int pid) {
  constexpr int kQuietLooks = 4;
  Capture last = session.Screen();
  int quiet = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Capture now = session.Screen();
    const bool idle = session.PendingInput() == 0 && ProcessState(pid) == 'S';
    quiet = idle && SameScreen(now, last) ? quiet + 1 : 0;
    if (quiet >= kQuietLooks || std::chrono::steady_clock::now() > deadline) return now;
    last = now;
  }
}

// From wherever the keys left it, back to the menu: Esc leaves entries and "press any key"
// screens; the two questions that take only their own answers get one.
Capture BackToMenu(TmuxSession& session, int pid) {
  Capture screen = Settled(session, pid);
  for (int attempt = 0; attempt < 30 && !ShowsMenu(screen); ++attempt) {
    if (Has(screen, "Press <Esc> to Abort")) {
      session.SendKeys("Escape");  // an entry; the 4/6 question of option 1 may still be above it
    } else if (Has(screen, "(4/6)")) {
      session.SendText("4");
    } else if (Has(screen, "(Y/N)")) {
      session.SendText("N");
    } else {
      session.SendKeys("Escape");
    }
    // Longer than the escape wait, so that the next key cannot join the Esc as Alt.
    screen = session.WaitFor(ShowsMenu, std::chrono::milliseconds(150));
  }
  return Settled(session, pid);
}

void ExpectWholeMenu(const Capture& menu) {
  EXPECT_EQ(menu.Row(6), "              GRID SQUARE/DISTANCE/BEARING CALCULATOR") << menu.Text();
  EXPECT_EQ(menu.Row(8), "     1) Distance & Bearing from Your Grid Square to Another Grid Square");
  EXPECT_EQ(menu.Row(16), "     X) Exit Program");
  EXPECT_EQ(menu.Row(19), "                 Select an Option (1-8 or X):");
  EXPECT_EQ(menu.intensity[18], "                 ...... .. ...... .^.^ .. ^..");
  EXPECT_EQ(menu.cursor_column, 47);
  EXPECT_EQ(menu.cursor_row, 19);
  EXPECT_EQ(menu.Row(25), "");
}

// Toggles the lat/long format with 7 until the menu offers the wanted one.
void UseFormat(TmuxSession& session, bool dms) {
  const std::string wanted = dms ? "set for Deg/Min/Sec)" : "set for Decimal Degrees)";
  for (int attempt = 0; attempt < 2 && !Has(session.Screen(), wanted); ++attempt) {
    session.SendText("7");
    session.WaitForText(wanted);
  }
  ASSERT_TRUE(Has(session.Screen(), wanted));
}

// Two numbers in the 23-character form (" 4.17140000000000E+0001") and a 6-character grid square,
// each line ended by CR LF.
bool WellFormedStoredLocation(const std::string& text) {
  const auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  const auto in = [&](std::size_t at, char low, char high) { return text[at] >= low && text[at] <= high; };
  if (text.size() != 25 + 25 + 8) return false;
  for (std::size_t line : {0u, 25u}) {
    if ((text[line] != ' ' && text[line] != '-') || !digits(line + 1, 1) || text[line + 2] != '.' ||
        !digits(line + 3, 14) || text[line + 17] != 'E' ||
        (text[line + 18] != '+' && text[line + 18] != '-') || !digits(line + 19, 4) ||
        text.compare(line + 23, 2, "\r\n") != 0)
      return false;
  }
  return in(50, 'A', 'R') && in(51, 'A', 'R') && digits(52, 2) && in(54, 'A', 'X') && in(55, 'A', 'X') &&
         text.compare(56, 2, "\r\n") == 0;
}

struct Screenful {
  const char* keys;   // from the menu
  const char* shown;  // once they are typed
};

// Every screen the menu leads to; each is flooded in both lat/long formats.
const Screenful kScreens[] = {
    {"", "Select an Option"},
    {"14", "to: (Enter a 4-character"},
    {"16", "to: (Enter a 4-character"},
    {"2", "Enter a latitude"},
    {"3", "for QTH #1:"},
    {"4", "Enter QTH #1 latitude"},
    {"5", "Enter latitude"},
    {"6", "grid square:"},
    {"8", "(Y/N)"},
    {"8Y", "Enter your latitude"},
};

TEST(Soak, TensOfThousandsOfRandomKeysThroughEveryScreen) {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  TmuxSession session(options);
  ExpectWholeMenu(session.WaitFor(ShowsMenu));
  const int pid = session.ProgramPid();
  ASSERT_GT(pid, 0);
  const long rss_start = ProcessRssKb(pid);
  const long heap_start = ProcessStatusKb(pid, "RssAnon");
  const std::set<char> excluded = TerminalControlCharacters(session.ReadFile("modes.before"));
  ASSERT_EQ(excluded.size(), 5u) << session.ReadFile("modes.before");

  std::mt19937 random(kSeed);
  int sent = 0;
  long rss_warm = 0;  // once every screen has been through its first flood
  long rss_most = rss_start;
  const auto started = std::chrono::steady_clock::now();
  for (const Screenful& screen : kScreens) {
    for (bool dms : {false, true}) {
      const std::string name = std::string(screen.keys) + (dms ? " in deg/min/sec" : " in decimal degrees");
      UseFormat(session, dms);
      session.SendText(screen.keys);
      ASSERT_TRUE(Has(session.WaitForText(screen.shown), screen.shown)) << name << "\n"
                                                                        << session.Screen().Text();
      const std::string keys = RandomKeys(random, kKeysPerScreen, excluded, sent);
      for (std::size_t at = 0; at < keys.size(); at += 1024)
        session.SendBytes(keys.substr(at, 1024));
      const Capture menu = BackToMenu(session, pid);
      ASSERT_TRUE(ShowsMenu(menu)) << "after the keys for " << name << "\n" << menu.Text();
      ExpectWholeMenu(menu);
      ASSERT_EQ(session.ProgramPid(), pid) << "the program ended during " << name;
      rss_most = std::max(rss_most, ProcessRssKb(pid));
    }
    // The floods at the menu wander through every option in both formats.
    if (rss_warm == 0) rss_warm = ProcessRssKb(pid);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // DB.DAT is whole, whatever option 8 was given.
  const std::string db_dat = session.ReadFile("DB.DAT");
  EXPECT_TRUE(WellFormedStoredLocation(db_dat)) << db_dat;

  // And the program still computes: option 3 from FN31 to FN32, option 8 replaced for real.
  UseFormat(session, false);
  session.SendText("3FN31\rFN32\r");
  const Capture report = session.WaitForText("From FN31 to FN32:");
  EXPECT_EQ(report.Row(9), "               Distance = 111.073 km (69.018 miles)") << report.Text();
  session.SendText("k");
  session.WaitFor(ShowsMenu);
  session.SendText("8");
  session.WaitForText("(Y/N)");
  session.SendText("y10\r20\r");
  EXPECT_TRUE(
      Has(session.WaitForText("Your coordinates are now set for:"), "Your coordinates are now set for:"));
  EXPECT_EQ(session.ReadFile("DB.DAT"), " 1.00000000000000E+0001\r\n 2.00000000000000E+0001\r\nIK00AA\r\n");
  ExpectWholeMenu(BackToMenu(session, pid));

  const long rss_end = ProcessRssKb(pid);
  const long heap_end = ProcessStatusKb(pid, "RssAnon");
  std::printf(
      "soak: %d random keys (%s) in %.1f s; VmRSS %ld kB at the start, %ld kB once every screen had been "
      "used, "
      "%ld kB at the end, %ld kB at most; heap and stacks (RssAnon) %ld kB at the start, %ld kB at the end\n",
      sent, db_dat == kFn31prFile ? "DB.DAT kept" : "DB.DAT replaced", seconds, rss_start, rss_warm, rss_end,
      rss_most, heap_start, heap_end);
  EXPECT_GE(sent, 20000);
  if (kSanitized) {
    std::printf("soak: memory bounds not applied: AddressSanitizer keeps freed memory in quarantine\n");
  } else {
    // The first use of each screen pages in its code and the libraries': a few hundred kB, once.
    EXPECT_LE(rss_end - rss_start, 1024) << "kB";
    // After that, and for the heap from the start, flat.
    EXPECT_LE(rss_most - rss_warm, 64) << "kB";
    EXPECT_LE(heap_end - heap_start, 64) << "kB";
  }

  session.SendText("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.ModesRestored());
}

}  // namespace
