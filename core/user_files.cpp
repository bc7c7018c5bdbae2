#include "core/user_files.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <string>

namespace {

constexpr int kLinkDepth = 40;  // the kernel's own limit on a chain of links

int WriteStatus(int error_number) {
  return StatusForErrno(error_number, FileDirection::kWriting);
}

// The file a save replaces, `path` or the target of the user's own link; a name that does not exist
// yet is the file the save creates.
int ResolveSaveTarget(const char* path, std::string& target) {
  const int error = FollowOwnLinks(path, target);
  return error == 0 || error == ENOENT ? 0 : WriteStatus(error);
}

// A temporary file of this save's own beside `target`, created exclusively: two saves at once
// never share (or remove) each other's file, and a leftover of a killed save blocks nothing.
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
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
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  errno = EEXIST;
  return -1;
}

// Writes all of `text` at `offset`. Returns 0 or the error number; `written` says how far it got.
int WriteAllAt(int descriptor, std::string_view text, off_t offset, std::size_t& written) {
  for (written = 0; written < text.size();) {
    const ssize_t count = pwrite(descriptor, text.data() + written, text.size() - written,
                                 offset + static_cast<off_t>(written));
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

int WriteAllAt(int descriptor, std::string_view text, off_t offset) {
  std::size_t written = 0;
  return WriteAllAt(descriptor, text, offset, written);
}

// Reads the whole file from its start; returns 0 or the error number.
int ReadWhole(int descriptor, std::string& bytes) {
  bytes.clear();
  char piece[4096];
  for (;;) {
    const ssize_t count = pread(descriptor, piece, sizeof piece, static_cast<off_t>(bytes.size()));
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) return 0;
    bytes.append(piece, static_cast<std::size_t>(count));
  }
}

// The old file back as it was: its bytes over whatever was written, and its length.
void PutBack(int descriptor, std::string_view old) {
  WriteAllAt(descriptor, old, 0);
  if (ftruncate(descriptor, static_cast<off_t>(old.size())) == 0) fsync(descriptor);
}

int RewriteTargetInPlace(const std::string& target, std::string_view text) {
  int descriptor = -1;
  struct stat info {};
  if (const int status =
          OpenRegularFile(target.c_str(), O_RDWR | O_NOFOLLOW, FileDirection::kWriting, descriptor, info);
      status != 0)
    return status;
  const int error = RewriteInPlace(descriptor, text);
  if (close(descriptor) != 0 && error == 0) return WriteStatus(errno);
  return error == 0 ? 0 : WriteStatus(error);
}

}  // namespace

// The replaced file's access ACL on the new file, so that no one gains or loses access: a mode
// alone would widen the group's bits to the ACL's mask. Returns 0, or the error number when the
// ACL cannot be read or given; a file system without ACLs has none to keep.
int CopyAccessAcl(const std::string& from, int to) {
  const acl_t acl = acl_get_file(from.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return errno == ENOTSUP || errno == ENOSYS ? 0 : errno;
  const int error = acl_set_fd(to, acl) == 0 ? 0 : errno;
  acl_free(acl);
  return error;
}

int OpenRegular(const char* path, int flags, int& descriptor, struct stat& info) {
  descriptor = -1;
  const int located = open(path, O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW));
  if (located < 0) return errno;
  int error = fstat(located, &info) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(info.st_mode)) error = S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
  if (error == 0) {
    // The same inode again, now known to be a regular file, through the descriptor's own name.
    const int open_flags = (flags & ~O_NOFOLLOW) | O_NOCTTY | O_CLOEXEC;
    descriptor = open(("/proc/self/fd/" + std::to_string(located)).c_str(), open_flags);
    if (descriptor < 0 && errno == ENOENT && access("/proc/self/fd", F_OK) != 0) {
      // Without /proc: by name once more, refused unless it is still the file just looked at.
      descriptor = open(path, open_flags | O_NONBLOCK | (flags & O_NOFOLLOW));
      struct stat again {};
      if (descriptor >= 0 &&
          (fstat(descriptor, &again) != 0 || again.st_dev != info.st_dev || again.st_ino != info.st_ino)) {
        close(descriptor);
        descriptor = -1;
        errno = EACCES;
      }
    }
    if (descriptor < 0) error = errno;
  }
  close(located);
  return error;
}

int OpenRegularFile(const char* path, int flags, FileDirection direction, int& descriptor,
                    struct stat& info) {
  const int error = OpenRegular(path, flags, descriptor, info);
  if (error == 0) return 0;
  return error == kNotRegularFile || error == EISDIR ? status::kAccessDenied
                                                     : StatusForErrno(error, direction);
}

int RewriteInPlace(int descriptor, std::string_view text) {
  std::string old;
  if (const int error = ReadWhole(descriptor, old); error != 0) return error;
  // First make sure the whole text fits. A longer text writes its part beyond the old end first (a
  // full disk or a size limit stops it there, and the file is cut back); a text no longer than the
  // old one writes its last byte's old value onto itself, which a size limit refuses as it would
  // the text, and which changes nothing.
  int error = 0;
  if (text.size() > old.size()) {
    error = WriteAllAt(descriptor, text.substr(old.size()), static_cast<off_t>(old.size()));
    if (error != 0) {
      if (ftruncate(descriptor, static_cast<off_t>(old.size())) == 0) fsync(descriptor);
      return error;
    }
  } else if (!text.empty()) {
    error = WriteAllAt(descriptor, std::string_view(old).substr(text.size() - 1, 1),
                       static_cast<off_t>(text.size() - 1));
    if (error != 0) return error;
  }
  error = WriteAllAt(descriptor, text.substr(0, old.size()), 0);
  if (error == 0 && ftruncate(descriptor, static_cast<off_t>(text.size())) != 0) error = errno;
  if (error == 0 && fsync(descriptor) != 0) error = errno;
  if (error != 0) PutBack(descriptor, old);
  return error;
}

int ReplaceFileText(const char* path, std::string_view text) {
  std::string target;
  if (const int status = ResolveSaveTarget(path, target); status != 0) return status;
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  // A device, FIFO or directory of that name is never replaced by a file.
  if (exists && !S_ISREG(existing.st_mode)) return status::kAccessDenied;
  // Writing through a new file must not turn a file the user made read-only into a writable one.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return WriteStatus(errno);

  std::string temporary;
  // Only this process may open the new file until it has the old one's owner, mode and ACL: no one
  // can hold it open from a wider mode in between.
  int descriptor = CreateTemporary(target, exists ? 0600 : 0666, temporary);
  if (descriptor < 0) {
    // The user's own file in a directory the user may not write (a shared station directory).
    if (exists && (errno == EACCES || errno == EPERM)) return RewriteTargetInPlace(target, text);
    return WriteStatus(errno);
  }
  const auto fail = [&](int error_number) {
    if (descriptor >= 0) close(descriptor);
    unlink(temporary.c_str());
    return WriteStatus(error_number);
  };
  // What a new file cannot be given, the old one keeps when it is rewritten instead.
  const auto rewrite_instead = [&] {
    close(descriptor);
    unlink(temporary.c_str());
    return RewriteTargetInPlace(target, text);
  };
  if (exists) {
    struct stat made {};
    if (fstat(descriptor, &made) != 0) return fail(errno);
    // Another user's save (root's) must not take the file away from its owner.
    if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        fchown(descriptor, existing.st_uid, existing.st_gid) != 0)
      return rewrite_instead();
    if (fchmod(descriptor, existing.st_mode & 07777) != 0) return fail(errno);
    if (CopyAccessAcl(target, descriptor) != 0) return rewrite_instead();
  }
  if (const int error = WriteAllAt(descriptor, text, 0); error != 0) return fail(error);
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

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A link someone else made (in a shared or world-writable directory) is not followed for writing:
// the rule protected_symlinks applies in sticky directories, here everywhere.
int FollowOwnLinks(const char* path, std::string& target) {
  target = path;
  for (int depth = 0; depth < kLinkDepth; ++depth) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0) return errno;
    if (!S_ISLNK(info.st_mode)) return 0;
    if (info.st_uid != geteuid()) return EACCES;
    char buffer[PATH_MAX];
    const ssize_t length = readlink(target.c_str(), buffer, sizeof buffer);
    if (length < 0) return errno;
    if (length == 0 || static_cast<std::size_t>(length) == sizeof buffer) return ENAMETOOLONG;
    const std::string next(buffer, static_cast<std::size_t>(length));
    target = next.front() == '/' ? next : DirectoryOf(target) + "/" + next;
  }
  return ELOOP;
}
