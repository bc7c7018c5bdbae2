#include "core/replacement_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/user_files.h"

namespace {

constexpr std::size_t kPiece = 1 << 16;

}  // namespace

int ReplacementFile::Open(const char* path) {
  Abandon();
  error_ = 0;
  if (const int error = FollowOwnLinks(path, target_); error != 0) return error_ = error;
  struct stat existing {};
  if (stat(target_.c_str(), &existing) != 0) return error_ = errno;
  if (!S_ISREG(existing.st_mode)) return error_ = EINVAL;
  // A new file must not make writable a file the user made read-only.
  if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return error_ = errno;
  // A dot file of its own beside the target (same file system, so the rename is atomic).
  const std::size_t slash = target_.rfind('/');
  temporary_ = slash == std::string::npos ? "." + target_
                                          : target_.substr(0, slash + 1) + "." + target_.substr(slash + 1);
  temporary_ += ".XXXXXX";
  descriptor_ = mkostemp(temporary_.data(), O_CLOEXEC);
  if (descriptor_ < 0) {
    error_ = errno;
    temporary_.clear();
    return error_;
  }
  // The new file takes the old one's owner, group, mode and access ACL before any text goes in.
  struct stat made {};
  int error = fstat(descriptor_, &made) != 0 ? errno : 0;
  if (error == 0 && (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
      fchown(descriptor_, existing.st_uid, existing.st_gid) != 0)
    error = errno;
  if (error == 0 && fchmod(descriptor_, existing.st_mode & 07777) != 0) error = errno;
  if (error == 0) error = CopyAccessAcl(target_, descriptor_);
  if (error != 0) {
    Abandon();
    return error_ = error;
  }
  return 0;
}

bool ReplacementFile::Drain() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t wrote = write(descriptor_, pending_.data() + done, pending_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error_ = wrote < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  pending_.clear();
  return true;
}

bool ReplacementFile::Write(std::string_view bytes) {
  if (descriptor_ < 0 || error_ != 0) return false;
  pending_.append(bytes);
  return pending_.size() < kPiece || Drain();
}

int ReplacementFile::Commit() {
  if (descriptor_ < 0 && error_ == 0) error_ = EBADF;
  if (error_ == 0) Drain();
  if (error_ == 0 && fsync(descriptor_) != 0) error_ = errno;
  if (error_ == 0) {
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) error_ = errno;
  }
  if (error_ == 0 && rename(temporary_.c_str(), target_.c_str()) != 0) error_ = errno;
  if (error_ != 0) {
    const int error = error_;
    Abandon();
    return error_ = error;
  }
  temporary_.clear();
  // The rename must reach the disk too, or a crash could bring the old file back.
  const int directory = open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return 0;
}

void ReplacementFile::Abandon() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  pending_.clear();
}
