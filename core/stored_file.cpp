#include "core/stored_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "core/number_text.h"
#include "core/status_codes.h"

namespace {

constexpr unsigned char kEndOfFileMark = 26;
constexpr int kLinkDepth = 8;

int ReadStatus(int error_number) {
  return StatusForErrno(error_number, FileDirection::kReading);
}

int WriteStatus(int error_number) {
  return StatusForErrno(error_number, FileDirection::kWriting);
}

// Opens without blocking (a FIFO would wait for a writer) and without taking a terminal as the
// controlling one; anything but a regular file is as unreadable as a file without read access.
int OpenRegularForReading(const char* path, int& descriptor, struct stat& info) {
  descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return ReadStatus(errno);
  int status = fstat(descriptor, &info) != 0 ? ReadStatus(errno) : 0;
  if (status == 0 && !S_ISREG(info.st_mode)) status = status::kAccessDenied;
  if (status != 0) {
    close(descriptor);
    descriptor = -1;
    return status;
  }
  return 0;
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

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save replaces: `path` itself, or the target of the user's own symbolic link. A link
// someone else made (in a shared or world-writable directory) is not followed for writing: the
// rule protected_symlinks applies in sticky directories, here everywhere.
int ResolveSaveTarget(const char* path, std::string& target) {
  target = path;
  for (int depth = 0; depth < kLinkDepth; ++depth) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : WriteStatus(errno);
    if (!S_ISLNK(info.st_mode)) return 0;
    if (info.st_uid != geteuid()) return status::kAccessDenied;
    char buffer[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), buffer, sizeof buffer);
    if (length < 0) return WriteStatus(errno);
    if (length == 0 || static_cast<std::size_t>(length) == sizeof buffer) return status::kPathNotFound;
    const std::string next(buffer, static_cast<std::size_t>(length));
    target = next.front() == '/' ? next : DirectoryOf(target) + "/" + next;
  }
  return WriteStatus(ELOOP);
}

// A temporary file of this save's own beside `target`, created exclusively: two saves at once
// never share (or remove) each other's file, and a leftover of a killed save blocks nothing.
int CreateTemporary(const std::string& target, std::string& name) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^
                          static_cast<std::uint64_t>(getpid()) << 32 ^
                          static_cast<std::uint64_t>(attempt) << 20;
      for (unsigned char& byte : random) {
        mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
        byte = static_cast<unsigned char>(mix >> 56);
      }
    }
    name = target + ".";
    for (unsigned char byte : random)
      name.push_back(kLetters[byte % (sizeof kLetters - 1)]);
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

// Returns 0 or the error number.
int WriteAll(int descriptor, std::string_view text) {
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

// The whole text in one write over the old content, then cut to its length and flushed: for a
// file the process may write but cannot replace.
int RewriteInPlace(const std::string& target, std::string_view text) {
  const int descriptor = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return WriteStatus(errno);
  struct stat info {};
  int error = fstat(descriptor, &info) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(info.st_mode)) error = EACCES;
  if (error == 0) error = WriteAll(descriptor, text);
  if (error == 0 && ftruncate(descriptor, static_cast<off_t>(text.size())) != 0) error = errno;
  if (error == 0 && fsync(descriptor) != 0) error = errno;
  if (close(descriptor) != 0 && error == 0) error = errno;
  return error == 0 ? 0 : WriteStatus(error);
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
    int status = ReadStoredReal(bytes, position, value);
    // Beyond the globe no screen can show it and no distance can use it.
    if (status == 0 && !(std::fabs(value) <= limit)) status = status::kInvalidNumericFormat;
    if (status != 0) {
      record.status = status;
      record.failed_line = line;
      value = 0;
    }
  };
  read_number(1, record.lat, 90);
  read_number(2, record.lon, 180);
  if (record.status == 0) record.grid = ReadGridLine(bytes, position);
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
  std::string target;
  if (const int status = ResolveSaveTarget(path, target); status != 0) return status;
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  // A device, FIFO or directory of that name is never replaced by a file.
  if (exists && !S_ISREG(existing.st_mode)) return status::kAccessDenied;
  // Writing through a new file must not turn a file the user made read-only into a writable one.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return WriteStatus(errno);

  std::string temporary;
  int descriptor = CreateTemporary(target, temporary);
  if (descriptor < 0) {
    // The user's own file in a directory the user may not write (a shared station directory).
    if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(target, text);
    return WriteStatus(errno);
  }
  const auto fail = [&](int error_number) {
    if (descriptor >= 0) close(descriptor);
    unlink(temporary.c_str());
    return WriteStatus(error_number);
  };
  if (exists) {
    struct stat made {};
    if (fstat(descriptor, &made) != 0) return fail(errno);
    // Another user's save (root's) must not take the file away from its owner; where the owner
    // cannot be given to a new file, the old one is rewritten instead.
    if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        fchown(descriptor, existing.st_uid, existing.st_gid) != 0) {
      close(descriptor);
      unlink(temporary.c_str());
      return RewriteInPlace(target, text);
    }
    if (fchmod(descriptor, existing.st_mode & 07777) != 0) return fail(errno);
  }
  if (const int error = WriteAll(descriptor, text); error != 0) return fail(error);
  if (fsync(descriptor) != 0) return fail(errno);
  const int closed = close(descriptor);
  descriptor = -1;
  if (closed != 0) return fail(errno);
  if (rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  // The rename itself must reach the disk too, or a crash could bring back the old file.
  const int directory = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return 0;
}
