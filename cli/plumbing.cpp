/*
 * Writes escaped messages and checked output, and opens the files that commands read and write.
 * InputFile::Open records the input's fstat result, which IsTheInput and OpenLogFile read through
 * Opened, so it has to run before them. Output stops writing at its first error and keeps that
 * error's number.
 */
#include "cli/plumbing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/echo_text.h"
#include "core/replacement_file.h"
#include "core/user_files.h"

bool Complain(std::FILE* err, std::string_view message) {
  return std::fprintf(err, "gridcalc-cli: %s\n", EscapedForTerminal(message).c_str()) >= 0;
}

bool Output::Flush() {
  if (failed()) return false;
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) Fail();
  buffer_.clear();
  // A full disk may show only here, since fwrite can succeed by just filling the stream's own
  // buffer.
  if (!failed() && std::fflush(file_) != 0) Fail();
  return !failed();
}

void Output::Fail() {
  // failed() tests for a nonzero error_, so an errno of 0 becomes EIO; otherwise the failure would
  // go unnoticed.
  error_ = errno != 0 ? errno : EIO;
}

InputFile::~InputFile() {
  if (own_) std::fclose(file_);
}

bool InputFile::Open(std::string& error) {
  if (!named()) {
    known_ = fstat(fileno(file_), &opened_) == 0;
    return true;
  }
  if (kind_ == Kind::kLog) {
    int descriptor = -1;
    if (const int failed = OpenRegular(name_.c_str(), O_RDONLY, descriptor, opened_); failed != 0) {
      error = name_ + ": " + FileErrorText(failed);
      return false;
    }
    file_ = fdopen(descriptor, "rb");
    if (file_ == nullptr) close(descriptor);
  } else {
    file_ = std::fopen(name_.c_str(), "rb");
  }
  if (file_ == nullptr) {
    error = name_ + ": " + std::strerror(errno);
    return false;
  }
  // Set only once a named file is open, so the destructor closes neither standard input nor a null
  // stream.
  own_ = true;
  known_ = fstat(fileno(file_), &opened_) == 0;
  return true;
}

std::string InputFile::ReadError(int error) const {
  return shown() + ": " + std::strerror(error);
}

bool InputFile::Opened(struct stat& info) const {
  info = opened_;
  return known_;
}

std::string FileErrorText(int error) {
  // The project's own codes are tested before strerror, which knows only the system's.
  if (error == kNotRegularFile) return "not a regular file";
  if (error == ReplacementFile::kChanged) return "another program changed it while it was read";
  return std::strerror(error);
}

bool IsTheInput(const InputFile& input, const std::string& path) {
  struct stat read {
  }, written{};
  // Device and inode together identify a file, and stat follows links, so another name for the
  // input still matches. A path that does not exist yet makes stat fail and gives false.
  return input.Opened(read) && stat(path.c_str(), &written) == 0 && read.st_dev == written.st_dev &&
         read.st_ino == written.st_ino;
}

bool OpenLogFile(ReplacementFile& file, const InputFile& input, const std::string& path, bool in_place,
                 std::FILE* err) {
  struct stat opened {};
  int error = 0;
  if (!in_place)
    error = file.OpenNewOrExisting(path.c_str());
  else if (input.Opened(opened))
    error = file.Open(path.c_str(), fileno(input.file()), &opened);
  else
    error = file.Open(path.c_str());
  if (error == 0) return true;
  if (in_place)
    Complain(err, path + ": cannot be replaced: " + FileErrorText(error));
  else if (error == kNotRegularFile)
    Complain(err, path + ": " + FileErrorText(error));
  else
    ComplainNotWritten(err, path, error, false);
  return false;
}

void ComplainNotWritten(std::FILE* err, const std::string& where, int error, bool in_place) {
  // Tested before in_place, because the log now holds the other program's changes and "left as it
  // was" would be untrue.
  if (error == ReplacementFile::kChanged) {
    Complain(err, "cannot write " + where + ": " + FileErrorText(error) +
                      " (it is left as the other program wrote it)");
    return;
  }
  Complain(err, "cannot write " + where + ": " + FileErrorText(error) +
                    (in_place ? " (the log is left as it was)" : ""));
}
