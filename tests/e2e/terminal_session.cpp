/*
 * Runs the program under test on a terminal in two ways: in a pane of a private tmux server, read
 * back as rows of text, or directly on a pseudo-terminal, read as raw bytes. Either session makes
 * a temporary directory, starts the program there from its constructor and removes the directory
 * in its destructor. The tmux session works through shell commands and small scripts, and files
 * such as exit.status and modes.after carry results from the pane to the methods that poll for
 * them. The pseudo-terminal session holds the child's pid and the master descriptor itself, and
 * sets each to -1 once it is reaped or closed. The functions at the end read a process's state,
 * processor time and memory from /proc.
 */
#include "tests/e2e/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/fixtures.h"

namespace {

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

// Makes one shell word of the text. A single quote inside closes the quoting, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'. Text that passes through two parsers is
// quoted twice.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text)
    quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

// Returns what the command printed and drops its exit status. A pipe that cannot be opened gives
// an empty string, the same as a command that prints nothing.
std::string RunCommand(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      output.append(buffer, count);
    pclose(pipe);
  }
  return output;
}

// One row of `capture-pane -e`: the text, and which characters were bold.
void ParseRow(const std::string& line, std::string& text, std::string& intensity) {
  bool bold = false;
  for (std::size_t i = 0; i < line.size();) {
    // An escape sequence takes no column: it runs to its final byte, 0x40 to 0x7E, and is skipped,
    // with only those ending in m looked at for boldness.
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < line.size() && !(line[end] >= 0x40 && line[end] <= 0x7E))
        ++end;
      if (end < line.size() && line[end] == 'm') {
        std::stringstream parameters(line.substr(i + 2, end - i - 2));
        std::string parameter;
        // An empty parameter list means reset, but getline yields nothing for it, so the loop
        // below would never see it.
        if (line.substr(i + 2, end - i - 2).empty()) bold = false;
        while (std::getline(parameters, parameter, ';')) {
          // Parameters apply from left to right: 0;1 first clears bold and then sets it, so the
          // text after it is bold.
          if (parameter == "1") bold = true;
          if (parameter.empty() || parameter == "0" || parameter == "22") bold = false;
        }
      }
      // For a sequence cut off by the end of the row, end equals the size, and this step past it
      // ends the loop.
      i = end + 1;
      continue;
    }
    const auto lead = static_cast<unsigned char>(line[i]);
    // The lead byte gives the length of the UTF-8 character: 0xC3 starts two bytes, 0xE2 three.
    // Moving by whole characters gives intensity one mark per character, not per byte.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string character = line.substr(i, length);
    text += character;
    // A blank is marked as a blank whether bold or not, so invisible boldness cannot make two
    // screens differ.
    intensity += character == " " ? ' ' : (bold ? '^' : '.');
    i += length;
  }
  text = TrimRight(text);
  intensity = TrimRight(intensity);
}

// Together with the process id this makes each socket name unique, so sessions alive at once, in
// this process or another, have separate servers.
std::atomic<int> g_session_count{0};

// The fields of /proc/<pid>/stat after the command name, from the state on; empty when gone.
std::vector<std::string> StatFields(int pid) {
  const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in parentheses and may itself hold spaces or parentheses, so the
  // fields are counted from the last closing one. Field n of the line, counted from 1, is then at
  // index n - 3.
  const std::size_t name_end = stat.rfind(')');
  std::vector<std::string> fields;
  if (pid <= 0 || name_end == std::string::npos) return fields;
  std::stringstream rest(stat.substr(name_end + 1));
  for (std::string field; rest >> field;)
    fields.push_back(field);
  return fields;
}

// Compares the resolved executable, not the command name, so a shell or wrapper that merely has
// the program on its command line does not match.
bool IsProgram(int pid) {
  char exe[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  // readlink writes no terminating null, so the length it returns marks the end of the path.
  const ssize_t length = readlink(link.c_str(), exe, sizeof exe - 1);
  if (length <= 0) return false;
  char binary[PATH_MAX];
  if (realpath(GRIDCALC_BINARY, binary) == nullptr) return false;
  return std::string(exe, static_cast<std::size_t>(length)) == binary;
}

}  // namespace

std::string MakeTempDirectory() {
  // mkdtemp replaces the X's in place, so the pattern must be a writable array. Removing the
  // directory is left to the caller.
  char pattern[] = "/tmp/gridcalc-e2e-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

std::string Capture::Text() const {
  // Blank rows at the bottom are dropped, while those between text stay as empty lines, so
  // searches may span rows with a newline.
  std::size_t last = rows.size();
  while (last > 0 && rows[last - 1].empty())
    --last;
  std::string text;
  for (std::size_t i = 0; i < last; ++i)
    text += rows[i] + (i + 1 < last ? "\n" : "");
  return text;
}

bool Has(const Capture& screen, const std::string& text) {
  return screen.Text().find(text) != std::string::npos;
}

bool ShowsMenu(const Capture& screen) {
  return screen.Row(19).find("Select an Option") != std::string::npos;
}

bool SameScreen(const Capture& a, const Capture& b, Alike alike) {
  return a.rows == b.rows && a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row &&
         (alike == Alike::kTextAndCursor || a.intensity == b.intensity);
}

TmuxSession::TmuxSession(const SessionOptions& options) {
  directory_ = MakeTempDirectory();
  socket_ = "gridcalc-e2e-" + std::to_string(getpid()) + "-" + std::to_string(g_session_count++);
  if (options.have_db) {
    WriteWholeFile(directory_ + "/DB.DAT", options.db_dat);
    chmod((directory_ + "/DB.DAT").c_str(), options.db_mode);
  }
  // Runs after DB.DAT is written and before the change of owner and the start, so files it adds
  // get the right owner and are there when the program opens.
  if (options.prepare) options.prepare(directory_);
  WriteWholeFile(directory_ + "/tmux.conf",
                 "set -g status off\nset -g remain-on-exit on\nset -g escape-time 0\n"
                 "set -g default-terminal tmux-256color\n");
  // The pane's shell records the modes around the program and its exit status, then stays, so the
  // screen the program left can still be read. It ignores the interrupt keys, which reach the whole
  // process group, so that it outlives the program it runs.
  std::string runner;
  // Only root can change user, and the directory must change owner too or the program could not
  // create files in it. The pane's shell keeps its own user.
  if (options.as_plain_user && geteuid() == 0) {
    RunCommand("chown -R 65534:65534 " + Quote(directory_));
    runner = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  // The assignments come first so that setpriv and the wrapper pass them on. The wrapper is left
  // unquoted for the shell to split into words.
  const std::string program = "TERM=" + Quote(options.term) + " LANG=" + Quote(options.lang) +
                              " LC_ALL=" + Quote(options.lang) + " " + runner + options.wrapper +
                              (options.wrapper.empty() ? "" : " ") + Quote(GRIDCALC_BINARY);
  // The status is read before stty can replace it, and exit.status appears last, by a rename.
  // Whoever sees that file therefore finds it whole and modes.after already written.
  WriteWholeFile(directory_ + "/run.sh",
                 "cd " + Quote(directory_) + "\ntrap '' INT QUIT\nstty -g > modes.before\n" + program +
                     "\necho $? > exit.tmp; stty -g > modes.after; mv exit.tmp exit.status\n" +
                     "exec sleep 600\n");
  // Under the job-control shell the program is the shell's own job, started from a typed command
  // line as a user would start it (through a script, the script would stop first and the shell
  // would take the terminal back while the program is still leaving it). When it stops, the rest
  // of the line runs at once with status 148, so the status is recorded only for an end.
  WriteWholeFile(
      directory_ + "/after.sh",
      "[ \"$1\" = 148 ] || { echo \"$1\" > exit.tmp; stty -g > modes.after; mv exit.tmp exit.status; }\n");
  // The pane command reaches tmux as one argument. The interactive shell skips the user's startup
  // files and has a fixed prompt, so the screen does not depend on the user's setup.
  const std::string pane_command = options.job_control_shell
                                       ? Quote("env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i")
                                       : "sh " + Quote(directory_ + "/run.sh");
  Tmux("-f " + Quote(directory_ + "/tmux.conf") + " new-session -d -x " + std::to_string(options.columns) +
       " -y " + std::to_string(options.rows) + " " + pane_command);
  if (options.record_output) {
    Tmux("pipe-pane -t 0 " + Quote("cat >> " + Quote(directory_ + "/output.bin")));
  }
  if (options.job_control_shell) {
    // A background start records no status here; Resume types the line that does, once the program
    // is brought forward.
    SendText("cd " + Quote(directory_) + " && stty -g > modes.before; " + program +
             (options.start_in_background ? " &" : "; sh after.sh $?"));
    SendKeys("Enter");
  }
}

// The status of fg is that of the job, so after.sh records a real end and skips another stop: 148
// is 128 plus SIGTSTP's 20.
void TmuxSession::Resume() {
  SendText("fg; sh after.sh $?");
  SendKeys("Enter");
}

TmuxSession::~TmuxSession() {
  // The server goes first, so that the pane is not still using the directory when it is removed.
  Tmux("kill-server");
  RunCommand("rm -rf " + Quote(directory_));
}

// The arguments pass through a shell, so callers quote what must stay whole. Error text is merged
// into the result, and a failure looks like ordinary output.
std::string TmuxSession::Tmux(const std::string& arguments) const {
  return RunCommand(std::string(TMUX_PROGRAM) + " -L " + socket_ + " " + arguments + " 2>&1");
}

// Takes tmux key names, several at once if separated by spaces, whereas SendText types its text
// literally: there Enter is five letters, and a leading dash is no option.
void TmuxSession::SendKeys(const std::string& keys) {
  Tmux("send-keys -t 0 " + keys);
}
void TmuxSession::SendText(const std::string& text) {
  Tmux("send-keys -t 0 -l -- " + Quote(text));
}

Capture TmuxSession::Screen() const {
  Capture capture;
  // One tmux command list: the cursor and the cells come from the same moment, at half the cost.
  std::stringstream lines(Tmux("display -p -t 0 '#{cursor_x} #{cursor_y}' \\; capture-pane -p -e -t 0"));
  std::string line;
  if (std::getline(lines, line)) {
    std::stringstream cursor(line);
    cursor >> capture.cursor_column >> capture.cursor_row;
  }
  while (std::getline(lines, line)) {
    std::string text, intensity;
    ParseRow(line, text, intensity);
    capture.rows.push_back(text);
    capture.intensity.push_back(intensity);
  }
  // A capture has 25 rows whatever the pane's height or the outcome of the command, so rows can be
  // indexed without a check.
  capture.rows.resize(25);
  capture.intensity.resize(25);
  // tmux counts the cursor's position from 0, a Capture from 1.
  ++capture.cursor_column;
  ++capture.cursor_row;
  return capture;
}

Capture TmuxSession::WaitFor(const std::function<bool(const Capture&)>& condition,
                             std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Capture capture = Screen();
    // On a timeout the last capture is returned like any other, so callers must check it for what
    // they waited for. The condition is tried at least once, however short the timeout.
    if (condition(capture) || std::chrono::steady_clock::now() > deadline) return capture;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Capture TmuxSession::WaitForText(const std::string& text) const {
  return WaitFor([&](const Capture& capture) { return capture.Text().find(text) != std::string::npos; });
}

int TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Exists(directory_ + "/exit.status")) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::atoi(ReadWholeFile(directory_ + "/exit.status").c_str());
}

bool TmuxSession::ModesRestored() const {
  // Waiting first matters because modes.after is written only at the end; a program that does not
  // end in time counts as not restored.
  return WaitForExit() >= 0 &&
         ReadWholeFile(directory_ + "/modes.before") == ReadWholeFile(directory_ + "/modes.after");
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// The bytes go through a file and a paste buffer, so neither the shell nor tmux's key names can
// change them; -r keeps line feeds from becoming carriage returns.
void TmuxSession::SendBytes(const std::string& bytes) {
  const std::string path = directory_ + "/keys.bin";
  WriteWholeFile(path, bytes);
  Tmux("load-buffer -b gridcalc-keys " + Quote(path) + " \\; paste-buffer -d -r -b gridcalc-keys -t 0");
}

// Counts from the start of the recording, so it needs record_output, and a test of one action
// compares with an earlier count.
int TmuxSession::Bells() const {
  const std::string output = ReadWholeFile(directory_ + "/output.bin");
  return static_cast<int>(std::count(output.begin(), output.end(), '\a'));
}

// Returns the count reached, which may be above the one asked for, or below it after a timeout.
int TmuxSession::WaitForBells(int count) const {
  const auto deadline = std::chrono::steady_clock::now() + kWithinASecond;
  for (;;) {
    const int bells = Bells();
    if (bells >= count || std::chrono::steady_clock::now() > deadline) return bells;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TmuxSession::KillServer() {
  Tmux("kill-server");
}

// Asks the pane's terminal how many typed bytes the program has not yet read; -1 means it could
// not be asked. O_NOCTTY keeps that terminal from becoming this process's own.
int TmuxSession::PendingInput() const {
  std::string tty = Tmux("display -p -t 0 '#{pane_tty}'");
  if (!tty.empty() && tty.back() == '\n') tty.pop_back();
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  int pending = -1;
  if (ioctl(fd, FIONREAD, &pending) != 0) pending = -1;
  close(fd);
  return pending;
}

int TmuxSession::ProgramPid() const {
  // The program is the pane shell's child, or its grandchild under the job-control shell.
  std::vector<int> generation{std::atoi(TrimRight(Tmux("display -p -t 0 '#{pane_pid}'")).c_str())};
  // Searches one generation at a time, at most four deep, which leaves room for a wrapper between
  // shell and program. The result is 0 if the program is not found.
  for (int depth = 0; depth < 4 && !generation.empty(); ++depth) {
    std::vector<int> next;
    for (int parent : generation) {
      std::stringstream children(RunCommand("pgrep -P " + std::to_string(parent)));
      for (int child; children >> child;) {
        if (IsProgram(child)) return child;
        next.push_back(child);
      }
    }
    generation = next;
  }
  return 0;
}

std::string TmuxSession::ReadFile(const std::string& name) const {
  return ReadWholeFile(directory_ + "/" + name);
}

PtySession::PtySession(const SessionOptions& options) {
  directory_ = MakeTempDirectory();
  if (options.have_db) WriteWholeFile(directory_ + "/DB.DAT", options.db_dat);
  // Handing the size to forkpty sets it before the child runs, so the program's first look at the
  // terminal already finds it.
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  // The child leaves by exec or _exit, never by returning, so the test process's destructors and
  // exit handlers do not run twice.
  if (pid_ == 0) {
    if (chdir(directory_.c_str()) != 0) _exit(126);
    setenv("TERM", options.term.c_str(), 1);
    setenv("LANG", options.lang.c_str(), 1);
    setenv("LC_ALL", options.lang.c_str(), 1);
    if (!options.controlling_terminal) {
      // Giving up the terminal sends SIGHUP to this new session's leader: this process.
      signal(SIGHUP, SIG_IGN);
      ioctl(STDIN_FILENO, TIOCNOTTY);
      // An ignored signal stays ignored across exec, so the default is put back for the program.
      signal(SIGHUP, SIG_DFL);
    }
    execl(GRIDCALC_BINARY, GRIDCALC_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
}

PtySession::~PtySession() {
  // After a wait has reaped the child pid_ is -1, and kill with -1 would signal every process this
  // user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  RunCommand("rm -rf " + Quote(directory_));
}

// The quiet period starts anew after each read, so it bounds the silence and not the whole call. A
// failed read also ends it, as happens on Linux once the program's side is closed.
std::string PtySession::ReadUntilQuiet(std::chrono::milliseconds quiet) {
  std::string bytes;
  for (;;) {
    pollfd wait{master_, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(quiet.count())) <= 0) return bytes;
    char buffer[4096];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
}

// One deadline covers all the reads, and the whole of the bytes is searched, so text split between
// two reads is found. Bytes after the text are returned too and will not appear in a later call;
// on a timeout the result lacks the text.
std::string PtySession::ReadUntil(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string bytes;
  while (bytes.find(text) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{master_, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

void PtySession::Send(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("write to the pseudo-terminal failed");
  }
}

int PtySession::WaitForExit() {
  int status = 0;
  if (waitpid(pid_, &status, 0) != pid_) return -1;
  pid_ = -1;
  // A death by signal is reported as a shell does it: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool PtySession::WaitForExit(std::chrono::milliseconds timeout, int& status, double& cpu_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int wait_status = 0;
    rusage usage{};
    // wait4 reaps the child and reports its resource use in one step. Until it has ended the loop
    // polls, and after a timeout status and cpu_seconds are left untouched.
    if (wait4(pid_, &wait_status, WNOHANG, &usage) == pid_) {
      pid_ = -1;
      status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
      cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Closing the master side hangs up the terminal, as when a user's window goes away. The -1 keeps
// the destructor from closing a descriptor number that may since belong to something else.
void PtySession::CloseTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

char ProcessState(int pid) {
  const std::vector<std::string> fields = StatFields(pid);
  return fields.empty() ? '\0' : fields[0][0];
}

bool ProcessRunning(int pid) {
  const char state = ProcessState(pid);
  // A zombie still has its /proc entry but has already ended, so it does not count as running.
  return state != '\0' && state != 'Z' && state != 'X';
}

double ProcessCpuSeconds(int pid) {
  const std::vector<std::string> fields = StatFields(pid);
  // stime, field 15, is at index 12, so thirteen entries are needed. With 100 ticks a second, 150
  // and 50 ticks give 2.0 seconds.
  if (fields.size() < 13) return -1;
  // utime and stime are fields 14 and 15 of the line, in clock ticks.
  return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ProcessStatusKb(int pid, const std::string& field) {
  std::stringstream status(ReadWholeFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    // The name must start the line and be followed by a colon, so a longer name does not match.
    // From a line like VmRSS: 5120 kB, atol skips the blanks and stops at the unit, giving 5120.
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

long ProcessRssKb(int pid) {
  return ProcessStatusKb(pid, "VmRSS");
}
