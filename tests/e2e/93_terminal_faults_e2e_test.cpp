// The terminal failing or changing under the program: closed, signalled, suspended, shrunk. The
// program ends at once without spinning, gives the terminal back as it found it, and after a
// suspend or a too-small terminal shows again exactly the screen it had, typed characters included.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/terminal_session.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kFn31prFile = " 4.17140000000000E+0001\r\n 7.27270000000000E+0001\r\nFN31PR\r\n";
constexpr const char* kGridPromptWithFn3 = "Enter a 4-character or 6-character grid square: FN3";

bool Has(const Capture& screen, const std::string& text) {
  return screen.Text().find(text) != std::string::npos;
}

bool ShowsMenu(const Capture& screen) {
  return screen.Row(19).find("Select an Option") != std::string::npos;
}

bool SameScreen(const Capture& a, const Capture& b) {
  return a.rows == b.rows && a.intensity == b.intensity && a.cursor_column == b.cursor_column &&
         a.cursor_row == b.cursor_row;
}

bool WaitUntilStopped(int pid) {
  const auto deadline = steady_clock::now() + std::chrono::seconds(2);
  while (ProcessState(pid) != 'T' && steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(5));
  return ProcessState(pid) == 'T';
}

SessionOptions WithStoredLocation() {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  return options;
}

// Option 6 with FN3 typed: the program in the middle of an entry.
Capture OpenGridEntry(TmuxSession& session) {
  session.WaitFor(ShowsMenu);
  session.SendText("6FN3");
  const Capture screen = session.WaitFor([](const Capture& s) { return s.Row(11) == kGridPromptWithFn3; });
  EXPECT_EQ(screen.Row(11), kGridPromptWithFn3) << screen.Text();
  EXPECT_EQ(screen.Row(24), "                             Press <Esc> to Abort");
  return screen;
}

// Ends the entry begun by OpenGridEntry and leaves from the menu.
void FinishGridEntryAndExit(TmuxSession& session) {
  session.SendText("1pr");
  session.SendKeys("Enter");
  const Capture box = session.WaitForText("Grid Square FN31pr");
  EXPECT_EQ(box.Row(6), "                   │       Grid Square FN31pr       │") << box.Text();
  session.SendText("k");
  session.WaitFor(ShowsMenu);
  session.SendText("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.ModesRestored());
}

struct HangUp {
  const char* name;
  bool controlling_terminal;
  int rows;
  const char* keys;   // typed before the terminal closes
  const char* shown;  // what the program has written by then
  std::vector<int> statuses;
};

// A hang-up is a SIGHUP for the terminal's session as well as a failing write and read; whichever
// the program meets first decides between 255, 160 and 161 (all of them documented for it).
// Without a controlling terminal only the write or the read tells.
TEST(TerminalFaults, ATerminalClosedUnderTheProgramEndsItWithinASecondWithoutSpinning) {
  const HangUp cases[] = {
      {"waiting at the menu", true, 25, "", "Select an Option", {160, 161, 255}},
      {"in the middle of a grid square", true, 25, "6FN3", "FN3", {160, 161, 255}},
      {"no controlling terminal, at the menu", false, 25, "", "Select an Option", {160, 161}},
      {"no controlling terminal, terminal too small", false, 20, "", "needs a terminal", {160, 161}},
  };
  for (const HangUp& hang_up : cases) {
    SessionOptions options = WithStoredLocation();
    options.controlling_terminal = hang_up.controlling_terminal;
    options.rows = hang_up.rows;
    options.term = "xterm-256color";
    PtySession session(options);
    std::string output = session.ReadUntil(hang_up.rows == 25 ? "Select an Option" : hang_up.shown);
    if (*hang_up.keys != '\0') {
      session.Send(hang_up.keys);
      output += session.ReadUntil(hang_up.shown);
    }
    ASSERT_NE(output.find(hang_up.shown), std::string::npos) << hang_up.name;
    const double cpu_before = ProcessCpuSeconds(session.pid());
    const auto closed = steady_clock::now();
    session.CloseTerminal();
    int status = -1;
    double cpu_total = 0;
    ASSERT_TRUE(session.WaitForExit(std::chrono::seconds(1), status, cpu_total)) << hang_up.name;
    const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - closed).count();
    EXPECT_NE(std::find(hang_up.statuses.begin(), hang_up.statuses.end(), status), hang_up.statuses.end())
        << hang_up.name << ": status " << status;
    // The clock ticks of /proc are 10 ms; a spinning program would use the whole second.
    EXPECT_LT(cpu_total - cpu_before, 0.05) << hang_up.name;
    std::printf("hang-up %s: status %d after %lld ms, CPU %.3f s in all, %.3f s after the close\n",
                hang_up.name, status, static_cast<long long>(took), cpu_total,
                std::max(0.0, cpu_total - cpu_before));
  }
}

TEST(TerminalFaults, KillingTheTerminalEmulatorEndsTheProgramWithinASecond) {
  for (bool stopped : {false, true}) {
    const char* name = stopped ? "while stopped by Ctrl-Z" : "in the middle of an entry";
    SessionOptions options = WithStoredLocation();
    options.job_control_shell = stopped;
    TmuxSession session(options);
    OpenGridEntry(session);
    const int pid = session.ProgramPid();
    ASSERT_GT(pid, 0) << name;
    if (stopped) {
      session.SendKeys("C-z");
      ASSERT_TRUE(Has(session.WaitForText("Stopped"), "Stopped")) << name;
    }
    const double cpu_before = ProcessCpuSeconds(pid);
    const auto killed = steady_clock::now();
    session.KillServer();
    double cpu_last = cpu_before;
    while (ProcessRunning(pid) && steady_clock::now() - killed < std::chrono::seconds(1)) {
      cpu_last = std::max(cpu_last, ProcessCpuSeconds(pid));
      std::this_thread::sleep_for(milliseconds(5));
    }
    const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - killed).count();
    EXPECT_FALSE(ProcessRunning(pid))
        << name << ": still there a second after its terminal went, state " << ProcessState(pid);
    cpu_last = std::max(cpu_last, ProcessCpuSeconds(pid));  // a zombie still shows its times
    EXPECT_LT(cpu_last - cpu_before, 0.05) << name;
    std::printf("tmux killed %s: program gone after %lld ms, CPU %.3f s after the kill\n", name,
                static_cast<long long>(took), std::max(0.0, cpu_last - cpu_before));
  }
}

struct Stop {
  int signal_number;
  const char* name;
  const char* keys;  // typed at the menu before the signal
  const char* shown;
};

TEST(TerminalFaults, EachEndingSignalEndsWith255AndTheTerminalModesRestored) {
  const Stop stops[] = {
      {SIGINT, "SIGINT at the menu", "", "Select an Option"},
      {SIGTERM, "SIGTERM in the middle of a grid square", "6FN3", kGridPromptWithFn3},
      {SIGHUP, "SIGHUP in the middle of a latitude", "441.5", "(- for South): 41.5"},
      {SIGQUIT, "SIGQUIT on the grid square box", "6FN31PR\r", "Press any key to continue..."},
      // Every other signal that would end the program by default and can be caught.
      {SIGPIPE, "SIGPIPE at the menu", "", "Select an Option"},
      {SIGUSR1, "SIGUSR1 in the middle of a grid square", "6FN3", kGridPromptWithFn3},
      {SIGUSR2, "SIGUSR2 at the menu", "", "Select an Option"},
      {SIGALRM, "SIGALRM on option 8", "8", "Do you want to change this?"},
      {SIGVTALRM, "SIGVTALRM at the menu", "", "Select an Option"},
      {SIGPROF, "SIGPROF at the menu", "", "Select an Option"},
      {SIGIO, "SIGIO at the menu", "", "Select an Option"},
      {SIGXCPU, "SIGXCPU at the menu", "", "Select an Option"},
      {SIGPWR, "SIGPWR at the menu", "", "Select an Option"},
      {SIGSTKFLT, "SIGSTKFLT at the menu", "", "Select an Option"},
      {SIGRTMIN, "SIGRTMIN at the menu", "", "Select an Option"},
      {SIGRTMAX, "SIGRTMAX at the menu", "", "Select an Option"},
  };
  for (const Stop& stop : stops) {
    TmuxSession session(WithStoredLocation());
    session.WaitFor(ShowsMenu);
    if (*stop.keys != '\0') session.SendText(stop.keys);
    const Capture before = session.WaitForText(stop.shown);
    ASSERT_TRUE(Has(before, stop.shown)) << stop.name << "\n" << before.Text();
    const int pid = session.ProgramPid();
    ASSERT_GT(pid, 0) << stop.name;
    kill(pid, stop.signal_number);
    EXPECT_EQ(session.WaitForExit(), 255) << stop.name;
    EXPECT_TRUE(session.ModesRestored()) << stop.name;
    const Capture after = session.Screen();
    EXPECT_TRUE(Has(after, "^C")) << stop.name << "\n" << after.Text();
    EXPECT_FALSE(Has(after, stop.shown)) << stop.name << ": the alternate screen was left";
  }
}

TEST(TerminalFaults, CtrlZSuspendsTheProgramAndFgBringsItsScreenBackWhole) {
  SessionOptions options = WithStoredLocation();
  options.job_control_shell = true;
  TmuxSession session(options);
  const Capture before = OpenGridEntry(session);
  const int pid = session.ProgramPid();
  ASSERT_GT(pid, 0);
  session.SendKeys("C-z");
  const Capture stopped = session.WaitForText("Stopped");
  ASSERT_TRUE(Has(stopped, "Stopped")) << stopped.Text();
  EXPECT_FALSE(Has(stopped, kGridPromptWithFn3)) << "the shell should have the terminal back";
  EXPECT_EQ(ProcessState(pid), 'T');
  session.Resume();
  const Capture resumed = session.WaitFor([&](const Capture& s) { return SameScreen(s, before); });
  EXPECT_TRUE(SameScreen(resumed, before)) << "before:\n" << before.Text() << "\nafter:\n" << resumed.Text();

  // Sent on with bg, it cannot go on without its terminal: it stops again at its first touch of it
  // (SIGTTOU), and fg brings it back whole all the same.
  session.SendKeys("C-z");
  ASSERT_TRUE(WaitUntilStopped(pid));
  session.SendText("bg");
  session.SendKeys("Enter");
  session.WaitForText("gridcalc' &");
  ASSERT_TRUE(WaitUntilStopped(pid));
  session.Resume();
  const Capture again = session.WaitFor([&](const Capture& s) { return SameScreen(s, before); });
  EXPECT_TRUE(SameScreen(again, before)) << again.Text();
  FinishGridEntryAndExit(session);
}

// The usual end of a job one has stopped by mistake: kill %1, which sends SIGTERM and SIGCONT. The
// program must end as SIGTERM ends it, without first taking the terminal back from the shell (it
// would only be stopped again for touching a terminal it no longer has).
TEST(TerminalFaults, AStoppedProgramKilledFromTheShellEnds) {
  SessionOptions options = WithStoredLocation();
  options.job_control_shell = true;
  TmuxSession session(options);
  OpenGridEntry(session);
  const int pid = session.ProgramPid();
  ASSERT_GT(pid, 0);
  session.SendKeys("C-z");
  ASSERT_TRUE(Has(session.WaitForText("Stopped"), "Stopped"));
  session.SendText("kill %1");
  session.SendKeys("Enter");
  const auto killed = steady_clock::now();
  while (ProcessRunning(pid) && steady_clock::now() - killed < std::chrono::seconds(1))
    std::this_thread::sleep_for(milliseconds(5));
  EXPECT_FALSE(ProcessRunning(pid)) << "state " << ProcessState(pid);
  // Ended as SIGTERM ends it, with its "^C" (the shell's own report of the job races with it).
  const Capture shell = session.WaitForText("^C");
  EXPECT_TRUE(Has(shell, "^C")) << shell.Text();
  EXPECT_FALSE(Has(shell, "Runtime error")) << shell.Text();
}

// Started with &, or sent on with bg after Ctrl-Z, the program stops at its first touch of the
// terminal (Stopped (tty output)). kill %1 must end it there and then: the terminal is the shell's,
// and waiting for an fg to give it back would keep a killed job.
TEST(TerminalFaults, AProgramInTheBackgroundEndsWhenKilledWithoutAnFg) {
  for (bool started_with_ampersand : {true, false}) {
    const char* name = started_with_ampersand ? "started with &" : "Ctrl-Z, then bg";
    SessionOptions options = WithStoredLocation();
    options.job_control_shell = true;
    options.start_in_background = started_with_ampersand;
    TmuxSession session(options);
    if (!started_with_ampersand) {
      session.WaitFor(ShowsMenu);
      session.SendKeys("C-z");
      ASSERT_TRUE(Has(session.WaitForText("Stopped"), "Stopped")) << name;
      session.SendText("bg");
      session.SendKeys("Enter");
      session.WaitForText("gridcalc' &");
    }
    int pid = 0;
    const auto started = steady_clock::now();
    while ((pid = session.ProgramPid()) == 0 && steady_clock::now() - started < std::chrono::seconds(5))
      std::this_thread::sleep_for(milliseconds(20));
    ASSERT_GT(pid, 0) << name;
    ASSERT_TRUE(WaitUntilStopped(pid)) << name << ": state " << ProcessState(pid);
    session.SendText("kill %1");
    session.SendKeys("Enter");
    const auto killed = steady_clock::now();
    while (ProcessRunning(pid) && steady_clock::now() - killed < std::chrono::seconds(1))
      std::this_thread::sleep_for(milliseconds(5));
    EXPECT_FALSE(ProcessRunning(pid)) << name << ": state " << ProcessState(pid);
    // The shell's terminal is as it was before the program.
    session.SendText("stty -g > modes.after");
    session.SendKeys("Enter");
    std::string after;
    for (int i = 0; i < 100 && after.empty(); ++i) {
      std::this_thread::sleep_for(milliseconds(20));
      after = session.ReadFile("modes.after");
    }
    EXPECT_EQ(after, session.ReadFile("modes.before")) << name;
  }
}

// While the program is stopped the shell has the terminal, and a resize signals the shell, not the
// program: the program must look at the size again when it is resumed.
TEST(TerminalFaults, ATerminalResizedWhileTheProgramIsStoppedIsMetOnResume) {
  SessionOptions options = WithStoredLocation();
  options.job_control_shell = true;
  TmuxSession session(options);
  const Capture before = OpenGridEntry(session);
  const auto suspend = [&] {
    session.SendKeys("C-z");
    ASSERT_TRUE(Has(session.WaitForText("Stopped"), "Stopped"));
  };
  const auto resume = [&] { session.Resume(); };

  suspend();
  session.Resize(60, 20);
  resume();
  const Capture small = session.WaitForText("This one is 60x20");
  EXPECT_TRUE(Has(small, "gridcalc needs a terminal of at least 80x25.")) << small.Text();
  EXPECT_TRUE(Has(small, "This one is 60x20; enlarge it to go on.")) << small.Text();
  session.Resize(80, 25);
  EXPECT_TRUE(SameScreen(session.WaitFor([&](const Capture& s) { return SameScreen(s, before); }), before));

  session.Resize(60, 20);
  session.WaitForText("This one is 60x20");
  suspend();
  session.Resize(80, 25);
  resume();
  const Capture grown = session.WaitFor([&](const Capture& s) { return SameScreen(s, before); });
  EXPECT_TRUE(SameScreen(grown, before)) << grown.Text();
  FinishGridEntryAndExit(session);
}

TEST(TerminalFaults, ShrinkingTheTerminalInTheMiddleOfAnEntryAndGrowingItBackKeepsTheEntry) {
  struct Size {
    int columns;
    int rows;
  };
  const Size sizes[] = {{79, 25}, {80, 24}, {40, 10}, {20, 3}};
  TmuxSession session(WithStoredLocation());
  const Capture before = OpenGridEntry(session);
  for (const Size& size : sizes) {
    const std::string name = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    session.Resize(size.columns, size.rows);
    const Capture small = session.WaitForText("This one is " + name);
    EXPECT_TRUE(Has(small, "This one is " + name)) << small.Text();
    EXPECT_TRUE(Has(small, std::string("gridcalc needs a terminal of at least 80x25.").substr(0, 20)))
        << small.Text();
    EXPECT_FALSE(Has(small, "FN3")) << name;
    session.SendText("1");  // typed while nothing can be seen: dropped, not added to the square
    session.Resize(80, 25);
    const Capture grown = session.WaitFor([&](const Capture& s) { return SameScreen(s, before); });
    EXPECT_TRUE(SameScreen(grown, before)) << name << "\n" << grown.Text();
  }
  session.Resize(100, 30);  // larger than needed: the screen stays in the top left corner
  const Capture large = session.WaitFor([&](const Capture& s) { return SameScreen(s, before); });
  EXPECT_TRUE(SameScreen(large, before)) << large.Text();
  session.Resize(80, 25);
  FinishGridEntryAndExit(session);
}

}  // namespace
