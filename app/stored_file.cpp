/*
 * Reads the stored location line by line, returning a status code for a fault so that the caller
 * decides what to do about it.
 */
#include "app/stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/number_text.h"
#include "console/status_codes.h"

int ReadStoredGridLine(std::FILE* file, std::string& grid) {
  grid.clear();
  while (grid.size() < 6) {
    const int ch = std::getc(file);
    if (ch == EOF) return std::ferror(file) ? status::kDiskReadError : 0;
    if (ch == '\r' || ch == 26) {
      // The end character goes back so that SkipStoredLine still meets it. After six characters
      // the loop stops by itself and the skip drops the remainder.
      std::ungetc(ch, file);
      break;
    }
    grid.push_back(static_cast<char>(ch));
  }
  return SkipStoredLine(file);
}

int ReadStoredLocationFile(const char* path, StoredLocationValue& location) {
  // Without O_NONBLOCK a FIFO in place of the file would hold the open until a writer came.
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return StatusForErrno(errno, FileDirection::kReading);
  struct stat info {};
  // Checks the opened descriptor, not the path, so the file examined is the very one that will be
  // read.
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return status::kAccessDenied;
  }
  std::FILE* file = fdopen(descriptor, "rb");
  if (file == nullptr) {
    close(descriptor);
    return StatusForErrno(errno, FileDirection::kReading);
  }
  // Filled first and copied only on success, so a fault in a later line leaves the caller's
  // location untouched.
  StoredLocationValue read;
  int status = ReadStoredNumber(file, read.lat);
  if (status == 0) status = ReadStoredNumber(file, read.lon);
  if (status == 0) status = ReadStoredGridLine(file, read.grid);
  std::fclose(file);
  if (status == 0) location = read;
  return status;
}
