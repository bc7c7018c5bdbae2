// The terminal front end. ncurses draws (it knows every terminal's control strings and sends only
// what changed); input is read from the descriptor directly and decoded here, because ncurses' own
// key reading waits a second after a lone Esc, cannot report a hang-up apart from "no key", and
// swallows the signals that must end the program cleanly.
#include "terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "console/key_decoder.h"
#include "console/program_exit.h"
#include "core/echo_text.h"
#include "core/status_codes.h"

namespace {

// Set by the signal handlers; the wake pipe ends a wait in poll() at once.
volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_suspend = 0;
int g_wake[2] = {-1, -1};
termios g_saved_modes;
bool g_alternate_screen = false;

// Whether another process group (the shell, after Ctrl-Z or kill %1) has the terminal. Changing its
// modes or flushing its input from here would stop the program again with SIGTTOU.
bool InBackground() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group > 0 && group != getpgrp();
}

// Every signal whose default would end the program with the terminal left raw; each ends it as
// Ctrl-Break does. The faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) keep
// their defaults: a handler could not return from them, nor safely give the terminal back.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE,   SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGSTKFLT, SIGPWR,  SIGXCPU};

bool IsEndingSignal(int signal_number) {
  for (int ending : kEndingSignals)
    if (ending == signal_number) return true;
  return signal_number >= SIGRTMIN && signal_number <= SIGRTMAX;
}

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  // Started with & (or sent on with bg) and then killed: the terminal belongs to the shell and the
  // program has nothing of it to restore. Ending here, at once, keeps it from being stopped again
  // (Stopped (tty output)) by whatever touch of the terminal it was in the middle of.
  if (IsEndingSignal(signal_number) && InBackground()) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &ignore, nullptr);
    [[maybe_unused]] const auto ignored = write(STDOUT_FILENO, "^C\r\n", 4);
    _exit(255);
  }
  // A resume counts as a resize: while the program was stopped the shell had the terminal, and a
  // resize in that time signalled the shell, not us.
  if (signal_number == SIGWINCH || signal_number == SIGCONT) {
    g_resized = 1;
  } else if (signal_number == SIGTSTP) {
    g_suspend = 1;
  } else {
    g_break = 1;
  }
  if (g_wake[1] >= 0) {
    [[maybe_unused]] const auto ignored = write(g_wake[1], "!", 1);
  }
  errno = saved_errno;
}

// Installed before ncurses starts: it leaves a signal alone when a handler is already in place, so
// it cannot end the program behind our back on Ctrl-C or swallow resizes.
void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a signal must interrupt the wait for a key
  for (int signal_number : kEndingSignals)
    sigaction(signal_number, &action, nullptr);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    sigaction(signal_number, &action, nullptr);
  for (int signal_number : {SIGWINCH, SIGCONT})
    sigaction(signal_number, &action, nullptr);
  // Past a file-size limit a write then fails with EFBIG and the save ends as on a full disk, with
  // the old file intact, instead of the process dying with the terminal raw.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
  // Ctrl-Z is ours too: the stop must come from the wait for a key, where the program can give the
  // terminal back and, once continued, see whether it was continued only to be killed (kill %1).
  // A shell without job control that ignores it keeps it ignored.
  struct sigaction suspend {};
  if (sigaction(SIGTSTP, nullptr, &suspend) == 0 && suspend.sa_handler == SIG_DFL) {
    sigaction(SIGTSTP, &action, nullptr);
  }
}

void DrainWakePipe() {
  char buffer[64];
  while (read(g_wake[0], buffer, sizeof buffer) > 0) {
  }
}

bool IsUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Whether the terminal's description has the string capability `name`.
bool HasCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1) && value[0] != '\0';
}

// Ctrl-S and Ctrl-Q are keys here, not the terminal's XOFF and XON: with flow control on, a stray
// Ctrl-S froze the screen until Ctrl-Q. ncurses is told, so it restores these modes on a resume.
void AllowFlowControlKeys() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) == 0) def_prog_mode();
}

}  // namespace

bool StandardInputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

TerminalConsole::~TerminalConsole() {
  if (started_) Finish(shown_, "");
}

bool TerminalConsole::Start(std::string& error) {
  if (!StandardInputIsTerminal()) {
    error = "standard input is not a terminal; run gridcalc in an interactive terminal";
    return false;
  }
  if (isatty(STDOUT_FILENO) != 1) {
    error = "standard output is not a terminal; run gridcalc in an interactive terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &g_saved_modes) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  // Only the characters follow the user (ncurses needs them for the box glyphs); the rest of the C
  // library stays in the C locale, so that no number text can take the user's decimal separator.
  std::setlocale(LC_CTYPE, "");
  utf8_ = IsUtf8Locale();
  if (pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  InstallSignalHandlers();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  const char* term = std::getenv("TERM");
  // Named in the messages below: from the environment, so escaped before it reaches the terminal.
  const std::string term_name = EscapedForTerminal(term != nullptr ? term : "");
  if (screen == nullptr) {
    error = "cannot drive a terminal of type \"" + term_name + "\"; set TERM to your terminal's type";
    return false;
  }
  set_term(screen);
  // Every screen is drawn by placing the cursor; on a terminal that cannot (TERM=dumb, an editor's
  // shell buffer) the screens would run together into one unreadable line.
  if (!HasCapability("cup")) {
    endwin();
    delscreen(screen);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
    error =
        "a terminal of type \"" + term_name + "\" cannot place the cursor; set TERM to your terminal's type";
    return false;
  }
  started_ = true;
  cbreak();  // keys one at a time; the interrupt key still raises SIGINT, which is Ctrl-Break here
  noecho();
  nonl();  // Enter arrives as 13
  intrflush(stdscr, FALSE);
  AllowFlowControlKeys();
  typeahead(-1);  // never delay drawing because keys are waiting: the echo must show at once
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  g_alternate_screen = HasCapability("smcup");
  g_resized = 1;  // take the size at the first wait
  return true;
}

void TerminalConsole::Finish(const Screen& last_screen, const std::string& farewell) {
  if (started_) {
    started_ = false;
    if (InBackground()) {
      // Ended while stopped (kill %1): the terminal was given back when the program stopped, and
      // the shell has it now. Only the farewell is written, as the shell's own messages are.
      signal(SIGTTOU, SIG_IGN);
    } else {
      try {
        if (!too_small_) Render(last_screen);
      } catch (const ProgramExit&) {
        // The terminal is gone; restore what can be restored and leave.
      }
      endwin();
      tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
    }
  }
  // "^C" is already on a screen that stays; only an alternate screen loses it.
  const bool already_visible = farewell == "^C\r\n" && !g_alternate_screen && !too_small_;
  if (!farewell.empty() && !already_visible) {
    std::fwrite(farewell.data(), 1, farewell.size(), stdout);
  }
  std::fflush(stdout);
}

bool TerminalConsole::BreakRequested() {
  return g_break != 0;
}

void TerminalConsole::DiscardTypeahead() {
  if (!InBackground()) tcflush(STDIN_FILENO, TCIFLUSH);
  input_.clear();
}

void TerminalConsole::Suspend() {
  g_suspend = 0;
  endwin();  // out of the alternate screen, cursor shown
  tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved_modes);
  std::fflush(stdout);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);  // stopped here until continued
  sigaction(SIGTSTP, &ours, nullptr);
  g_resized = 1;  // the next screen is drawn whole, at the terminal's size of now
}

void TerminalConsole::Bell(const Screen& screen) {
  if (!too_small_) Render(screen);  // a too-small terminal keeps its notice
  beep();  // its own BEL, written and flushed at once: what came before is already out
}

void TerminalConsole::HandleResize() {
  g_resized = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  too_small_ = LINES < Screen::kRows || COLS < Screen::kColumns;
  full_redraw_ = true;
}

void TerminalConsole::RenderTooSmall() {
  werase(stdscr);
  char size_line[96];
  std::snprintf(size_line, sizeof size_line, "This one is %dx%d; enlarge it to go on.", COLS, LINES);
  const char* lines[] = {"gridcalc needs a terminal of at least 80x25.", size_line, "Ctrl-C quits."};
  int row = LINES / 2 - 1;
  for (const char* text : lines) {
    mvwaddnstr(stdscr, row < 0 ? 0 : row, 0, text, COLS);
    ++row;
  }
  clearok(curscr, TRUE);
  wrefresh(stdscr);
  full_redraw_ = true;
}

void TerminalConsole::Render(const Screen& screen) {
  if (too_small_) {
    RenderTooSmall();
    return;
  }
  if (full_redraw_) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      if (!full_redraw_ && cell == shown_.At(column, row)) continue;
      const attr_t attributes = cell.bright ? A_BOLD : A_NORMAL;
      // Every cell goes out as a glyph: no byte typed or read from a file reaches the terminal raw.
      if (utf8_) {
        const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
        cchar_t character;
        setcchar(&character, glyph, attributes, 0, nullptr);
        mvwadd_wch(stdscr, row - 1, column - 1, &character);
      } else {
        mvwaddch(stdscr, row - 1, column - 1, static_cast<chtype>(Cp437ToAscii(cell.ch)) | attributes);
      }
    }
  }
  wmove(stdscr, screen.row() - 1, screen.column() - 1);
  wnoutrefresh(stdscr);
  doupdate();
  shown_ = screen;
  full_redraw_ = false;
  pollfd output{STDOUT_FILENO, POLLOUT, 0};
  if (poll(&output, 1, 0) > 0 && (output.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
    RuntimeError(status::kConsoleWriteError);
  }
}

bool TerminalConsole::ReadBytes(int timeout_ms) {
  pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
  const int ready = poll(waits, 2, timeout_ms);
  if (ready < 0) {
    if (errno == EINTR) return false;
    RuntimeError(status::kConsoleReadError);
  }
  if (ready == 0) return false;
  if ((waits[1].revents & POLLIN) != 0) DrainWakePipe();
  if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
  char buffer[256];
  const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
  if (count > 0) {
    input_.append(buffer, static_cast<std::size_t>(count));
    return true;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  // End of file or an error: the terminal has gone away. Waiting on would spin.
  RuntimeError(status::kConsoleReadError);
}

bool TerminalConsole::WaitKey(const Screen& screen, KeyPress& key) {
  for (;;) {
    if (g_break != 0) return false;
    if (g_suspend != 0) {
      Suspend();
      continue;  // a kill %1 while stopped leaves at once, without touching the terminal
    }
    if (g_resized != 0) HandleResize();
    if (!input_.empty()) {
      DecodedKey decoded = DecodeKey(input_, false, utf8_);
      if (decoded.status == DecodedKey::Status::kNeedMore) {
        if (ReadBytes(kEscapeWaitMs)) continue;
        if (g_break != 0) return false;
        decoded = DecodeKey(input_, true, utf8_);
      }
      input_.erase(0, decoded.consumed);
      // Keys typed while the screen cannot be shown are dropped: the user cannot see what they do.
      if (too_small_) continue;
      if (decoded.status == DecodedKey::Status::kKey) {
        key = decoded.key;
        return true;
      }
      // A byte that is no character reaches no reader: the menu cannot take it for a choice.
      if (decoded.status == DecodedKey::Status::kRefused) Bell(screen);
      continue;
    }
    Render(screen);
    ReadBytes(-1);
  }
}
