// Runs the real gridcalc binary in a real pseudo-terminal and reads its screen back.
//
// TmuxSession: tmux is the terminal; capture-pane shows the screen as a user sees it (glyphs,
// bold, cursor), and the pane's shell records the terminal modes before and after and the exit
// status. PtySession: a bare pseudo-terminal, for counting the bytes the program sends and for
// closing the terminal under the program.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct Capture {
  std::vector<std::string> rows;       // UTF-8 text of each row, trailing blanks removed
  std::vector<std::string> intensity;  // '^' bright, '.' normal, ' ' blank, trailing blanks removed
  int cursor_column = 0;               // 1-based
  int cursor_row = 0;
  std::string Text() const;  // rows joined by '\n', trailing empty rows removed
  const std::string& Row(int row) const { return rows.at(row - 1); }
};

struct SessionOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "tmux-256color";  // TERM the program sees
  std::string lang = "C.UTF-8";
  // Content of DB.DAT in the fresh directory (a stored location, so that the program starts at the
  // menu); none when `have_db` is false.
  std::string db_dat = " 4.17140000000000E+0001\r\n 7.27270000000000E+0001\r\nFN31PR\r\n";
  bool have_db = true;
  unsigned db_mode = 0644;
  // Run the program as an unprivileged user (when the tests run as root, which may write anything).
  bool as_plain_user = false;
  // TmuxSession: the pane's shell is an interactive bash with job control, which runs the program
  // as a job of its own, so that Ctrl-Z stops it and Resume() brings it back.
  bool job_control_shell = false;
  // TmuxSession under the job-control shell: the program is started with &, in the background.
  bool start_in_background = false;
  // TmuxSession: a command and its arguments that run the program (e.g. prlimit --fsize=20).
  std::string wrapper;
  // Called with the fresh directory once DB.DAT is written, before the program starts.
  std::function<void(const std::string&)> prepare;
  // TmuxSession: keep every byte the program writes, for Bells().
  bool record_output = false;
  // PtySession: the pseudo-terminal is the program's controlling terminal, so closing it sends
  // SIGHUP; without one, the program learns of the close only from a failing read.
  bool controlling_terminal = true;
};

class TmuxSession {
 public:
  explicit TmuxSession(const SessionOptions& options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys in tmux send-keys notation (e.g. "Escape", "C-c", "Up", "F1"), or literal text.
  void SendKeys(const std::string& keys);
  void SendText(const std::string& text);
  Capture Screen() const;
  // Waits until the screen satisfies the condition; returns the last capture either way.
  Capture WaitFor(const std::function<bool(const Capture&)>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  Capture WaitForText(const std::string& text) const;
  // Bytes as the terminal's keyboard would send them, unchanged by tmux (a paste of raw bytes).
  void SendBytes(const std::string& bytes);
  // The bell characters the program has written since the session started (record_output only).
  int Bells() const;
  // Waits until Bells() reaches `count` (or a second passes); returns the last count.
  int WaitForBells(int count) const;
  // Types fg at the job-control shell, as a user resumes a program stopped with Ctrl-Z.
  void Resume();
  // Closes the terminal under the program: the tmux server and its panes go.
  void KillServer();
  // Bytes typed into the pane that nobody has read yet (the terminal's input queue).
  int PendingInput() const;
  // Waits for the program to end; returns its exit status, or -1 on timeout.
  int WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool ModesRestored() const;  // the terminal modes after the program equal those before it
  void Resize(int columns, int rows);
  int ProgramPid() const;  // 0 when the program is not running
  const std::string& directory() const { return directory_; }
  std::string ReadFile(const std::string& name) const;

 private:
  std::string Tmux(const std::string& arguments) const;
  std::string socket_;
  std::string directory_;
};

// Output bytes of a program run directly on a pseudo-terminal of 80x25.
class PtySession {
 public:
  explicit PtySession(const SessionOptions& options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads what the program sends until it is quiet for `quiet`; returns those bytes.
  std::string ReadUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));
  // Reads until the bytes read since the call contain `text`; returns them (all that came by the
  // deadline when they never do).
  std::string ReadUntil(const std::string& text,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Send(const std::string& bytes);
  int WaitForExit();
  // Waits for the program to end; false on timeout. `status` as WaitForExit, `cpu_seconds` the
  // user and system time the program used over its whole run.
  bool WaitForExit(std::chrono::milliseconds timeout, int& status, double& cpu_seconds);
  // Closes the master side: the terminal hangs up under the program.
  void CloseTerminal();
  int pid() const { return pid_; }

 private:
  int master_ = -1;
  int pid_ = -1;
  std::string directory_;
};

std::string MakeTempDirectory();

// What /proc says of a process: whether it still runs (a zombie does not), the processor time it
// has used (user and system, in seconds; -1 when it is gone) and its resident set (VmRSS, kB; -1
// when gone).
bool ProcessRunning(int pid);
char ProcessState(int pid);  // the state letter of /proc/<pid>/stat ('R', 'S', 'T', 'Z'...), 0 when gone
double ProcessCpuSeconds(int pid);
long ProcessRssKb(int pid);
// A kB figure of /proc/<pid>/status, such as "RssAnon" (the heap and stacks); -1 when gone.
long ProcessStatusKb(int pid, const std::string& field);
