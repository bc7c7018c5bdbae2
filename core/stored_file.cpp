#include "core/stored_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <optional>

#include "core/grid_arithmetic.h"
#include "core/number_text.h"
#include "core/status_codes.h"
#include "core/user_files.h"

namespace {

constexpr unsigned char kEndOfFileMark = 26;

int ReadStatus(int error_number) {
  return StatusForErrno(error_number, FileDirection::kReading);
}

int OpenRegularForReading(const char* path, int& descriptor, struct stat& info) {
  return OpenRegularFile(path, O_RDONLY, FileDirection::kReading, descriptor, info);
}

// The grid line: its first 6 characters (fewer when the line is shorter), upper-cased, as the
// screens show a square in lower case and a user may type it back that way.
std::string ReadGridLine(std::string_view bytes, std::size_t& position) {
  std::string grid;
  while (grid.size() < 6 && position < bytes.size()) {
    const char ch = bytes[position];
    if (ch == '\r' || ch == '\n' || static_cast<unsigned char>(ch) == kEndOfFileMark) break;
    grid.push_back(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch);
    ++position;
  }
  SkipLine(bytes, position);
  return grid;
}

}  // namespace

bool StoredFileOpens(const char* path) {
  int descriptor = -1;
  struct stat info {};
  if (OpenRegularForReading(path, descriptor, info) != 0) return false;
  close(descriptor);
  return info.st_size > 0;
}

int ReadStoredFileBytes(const char* path, std::string& bytes) {
  bytes.clear();
  int descriptor = -1;
  struct stat info {};
  if (const int status = OpenRegularForReading(path, descriptor, info); status != 0) return status;
  // Read in small pieces up to one byte past the limit, which tells a file that is too long from
  // one that just fits; the file's own size is not trusted (it may grow, or be a /proc file).
  int status = 0;
  char piece[4096];
  while (bytes.size() <= kStoredFileLimit) {
    const ssize_t count = read(descriptor, piece, sizeof piece);
    if (count < 0) {
      if (errno == EINTR) continue;
      status = ReadStatus(errno);
      break;
    }
    if (count == 0) break;
    bytes.append(piece, static_cast<std::size_t>(count));
  }
  if (close(descriptor) != 0 && status == 0) status = ReadStatus(errno);
  if (status == 0 && bytes.size() > kStoredFileLimit) status = status::kInvalidNumericFormat;
  if (status != 0) bytes.clear();
  return status;
}

StoredLocationRecord ParseStoredLocation(std::string_view bytes) {
  StoredLocationRecord record;
  if (bytes.empty()) {
    record.status = status::kFileNotFound;
    return record;
  }
  std::size_t position = 0;
  const auto read_number = [&](int line, double& value, double limit) {
    if (record.status != 0) return;
    bool found = false;
    int status = ReadStoredReal(bytes, position, value, &found);
    // A missing line (a shortened file, a crash's zeros) is no location, and neither is one beyond
    // the globe, which no screen can show and no distance can use.
    if (status == 0 && (!found || !(std::fabs(value) <= limit))) status = status::kInvalidNumericFormat;
    if (status != 0) {
      record.status = status;
      record.failed_line = line;
      value = 0;
    }
  };
  read_number(1, record.lat, 90);
  read_number(2, record.lon, 180);
  if (record.status != 0) return record;
  record.grid = ReadGridLine(bytes, position);
  // The square the location was written with: 4 or 6 characters of the grid alphabet. Anything else
  // would be used as a square off the globe, or as none at all.
  const std::optional<std::string> square = NormalGridSquare(record.grid);
  if (!square || (square->size() != 4 && square->size() != 6)) {
    record.status = status::kInvalidNumericFormat;
    record.failed_line = 3;
    record.grid.clear();
  }
  return record;
}

StoredLocationRecord LoadStoredLocation(const char* path) {
  std::string bytes;
  if (const int status = ReadStoredFileBytes(path, bytes); status != 0) {
    StoredLocationRecord record;
    record.status = status;
    return record;
  }
  return ParseStoredLocation(bytes);
}

std::string StoredLocationText(double lat, double lon, std::string_view grid) {
  return StoredRealText(lat) + "\r\n" + StoredRealText(lon) + "\r\n" + std::string(grid) + "\r\n";
}

int SaveStoredFile(const char* path, std::string_view text) {
  return ReplaceFileText(path, text);
}
