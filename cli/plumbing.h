// What every gridcalc-cli command shares: its exit statuses, its one way of saying something on
// standard error, checked output, and opening the input it reads.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

class ReplacementFile;

namespace exit_status {
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;  // bad data, a refused pair, a failed read or write
inline constexpr int kUsage = 2;
}  // namespace exit_status

// "gridcalc-cli: MESSAGE" on `err`, the message escaped whole (it quotes outside bytes: a log's, a file
// name, rotctld's answers); false when it could not be written.
bool Complain(std::FILE* err, std::string_view message);

// Standard output, written a buffer at a time. Every write is checked; after the first that fails
// nothing more is written, and the run is to end.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) {}
  std::FILE* file() const { return file_; }
  // The buffer, for results written straight into it; FlushWhenFull after each.
  std::string& buffer() { return buffer_; }
  // False when a write failed, now or before.
  bool FlushWhenFull() { return buffer_.size() < 1 << 16 ? !failed() : Flush(); }
  // False when any write failed (a full disk, a closed pipe, a closed descriptor).
  bool Flush();
  // The error number of the failed write; EIO when the stream gave none.
  int error() const { return error_; }

 private:
  bool failed() const { return error_ != 0; }
  void Fail();

  std::FILE* file_;
  std::string buffer_;
  int error_ = 0;
};

// The input a command reads: standard input for "-", else the named file, closed when done. A log
// must be a regular file: a FIFO would block its open and a device act on it (/dev/ptmx makes a
// terminal), so neither is ever opened; a log comes through a pipe as standard input. The lines of
// batch may come from anything that reads.
class InputFile {
 public:
  enum class Kind { kAnyFile, kLog };
  InputFile(std::string name, std::FILE* standard_input, Kind kind = Kind::kAnyFile)
      : name_(std::move(name)), file_(standard_input), kind_(kind) {}
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens a named file; false with the message ("NAME: reason") when it cannot be.
  bool Open(std::string& error);
  std::FILE* file() const { return file_; }
  bool named() const { return name_ != "-"; }
  const std::string& name() const { return name_; }
  // The name messages give it: the file's, or "standard input".
  std::string shown() const { return named() ? name_ : std::string("standard input"); }
  // The message for a failed read, "NAME: reason".
  std::string ReadError(int error) const;
  // What the file was when it was opened (standard input's included); false when that is unknown.
  bool Opened(struct stat& info) const;

 private:
  std::string name_;
  std::FILE* file_;
  Kind kind_;
  bool own_ = false;
  bool known_ = false;
  struct stat opened_ {};
};

// The reason an error number of a file operation gives, with core/'s own: "not a regular file",
// "another program changed it while it was read".
std::string FileErrorText(int error);

// Whether `path` (-o) names the file `input` reads, however it is reached (the same name, a link,
// standard input redirected from it).
bool IsTheInput(const InputFile& input, const std::string& path);

// The file a log command writes its log to: with `in_place` the log itself, replaced once it has
// been read whole and unchanged; else -o's `path`, a new file or an existing one replaced. False
// with the message written when it cannot be opened.
bool OpenLogFile(ReplacementFile& file, const InputFile& input, const std::string& path, bool in_place,
                 std::FILE* err);
// The message for a log that could not be written to `where` (a file, or standard output).
void ComplainNotWritten(std::FILE* err, const std::string& where, int error, bool in_place);
