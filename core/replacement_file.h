// A file replaced by a new one that is written as it streams: the new text goes to a temporary file
// of its own beside the file and is renamed over it only when complete and on the disk, with the old
// file's owner, group, mode and access ACL. Until then, and after any failure, the old file is untouched; a
// replacement that is not completed leaves no temporary file behind, not even when a signal that can
// be caught (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE) ends the program meanwhile.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ReplacementFile {
 public:
  // What Open and Commit return, beside the error numbers (and kNotRegularFile, core/user_files.h),
  // when the file read is no longer the file at the name, whole and unchanged.
  static constexpr int kChanged = -2;

  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // An unfinished replacement is abandoned.
  ~ReplacementFile() { Abandon(); }

  // Starts replacing `path`, an existing regular file the user may write. A symbolic link the user
  // owns is followed and its target replaced; one owned by anyone else is not written through.
  // With a `source` (the open file the new text is read from, `opened` its stat when it was opened)
  // the replacement is of that very file: see Commit. Returns 0 or the error number.
  int Open(const char* path, int source = -1, const struct stat* opened = nullptr);
  // Starts writing `path` as a new file (mode 0666 less the umask), or replacing it when it is an
  // existing regular file; the same links are followed. Returns 0 or the error number.
  int OpenNewOrExisting(const char* path);
  // Appends bytes; false once a write has failed (error() says why).
  bool Write(std::string_view bytes);
  // Flushes the text to the disk and renames it over the file. With a source, only when the name
  // still names it and it is whole and unchanged since it was opened (the same size and
  // modification time, and `source_bytes_read`, all it holds, read): another program that wrote it
  // meanwhile keeps its version (kChanged). Returns 0 or the error number; on failure the temporary
  // file is removed and the file is as it was.
  int Commit(std::uint64_t source_bytes_read = 0);
  // Removes the temporary file, leaving the file as it was.
  void Abandon();
  int error() const { return error_; }

 private:
  int Start(const struct stat* existing);
  bool Drain();
  bool SourceUnchanged(std::uint64_t bytes_read) const;

  std::string target_, temporary_;
  int descriptor_ = -1;
  int error_ = 0;
  int source_ = -1;
  struct stat source_opened_ {};
  std::string pending_;  // writes gathered into large pieces
};
