// Runs the real gridcalc binary in a real pseudo-terminal and reads its screen back.
//
// TmuxSession: tmux is the terminal; capture-pane shows the screen as a user sees it (glyphs,
// bold, cursor), and the pane's shell records the terminal modes before and after and the exit
// status. PtySession: a bare pseudo-terminal, for counting the bytes the program sends.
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
  std::string db_dat;  // content of DB.DAT in the fresh directory; none when `have_db` is false
  bool have_db = true;
  unsigned db_mode = 0644;
  // Run the program as an unprivileged user (when the tests run as root, which may write anything).
  bool as_plain_user = false;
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
  // Waits for the program to end; returns its exit status, or -1 on timeout.
  int WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool ModesRestored() const;  // the terminal modes after the program equal those before it
  void Resize(int columns, int rows);
  int ProgramPid() const;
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
  void Send(const std::string& bytes);
  int WaitForExit();

 private:
  int master_ = -1;
  int pid_ = -1;
  std::string directory_;
};

std::string MakeTempDirectory();
