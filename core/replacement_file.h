// A file replaced by a new one that is written as it streams: the new text goes to a temporary file
// of its own beside the file and is renamed over it only when complete and on the disk, with the old
// file's owner, group, mode and access ACL. Until then, and after any failure, the old file is untouched; a
// replacement that is not completed leaves no temporary file behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // An unfinished replacement is abandoned.
  ~ReplacementFile() { Abandon(); }

  // Starts replacing `path`, an existing regular file the user may write. A symbolic link the user
  // owns is followed and its target replaced; one owned by anyone else is not written through.
  // Returns 0 or the error number.
  int Open(const char* path);
  // Appends bytes; false once a write has failed (error() says why).
  bool Write(std::string_view bytes);
  // Flushes the text to the disk and renames it over the file. Returns 0 or the error number; on
  // failure the temporary file is removed and the file is as it was.
  int Commit();
  // Removes the temporary file, leaving the file as it was.
  void Abandon();
  int error() const { return error_; }

 private:
  bool Drain();

  std::string target_, temporary_;
  int descriptor_ = -1;
  int error_ = 0;
  std::string pending_;  // writes gathered into large pieces
};
