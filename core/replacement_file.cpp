#include "core/replacement_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "core/user_files.h"

namespace {

constexpr std::size_t kPiece = 1 << 16;

// The signals that end a program and can be caught. While a temporary file exists, each removes it
// before the program ends by it as it would have. (An unnamed O_TMPFILE file linked in at the end
// would need no handler, but not every file system has one, and replacing a file still needs a name
// to rename from.)
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr std::size_t kSignalCount = std::size(kEndingSignals);

// The temporary file of the replacement under way (one at a time), for the handler. It is set and
// cleared, and the handlers installed and taken away, with the signals blocked, so that no signal
// finds a file made but not yet named here, or a name already renamed.
const char* volatile g_temporary = nullptr;
struct sigaction g_previous[kSignalCount];
bool g_handled[kSignalCount];
struct sigaction g_previous_xfsz;

extern "C" void RemoveTemporaryAndEnd(int signal) {
  if (const char* name = g_temporary) unlink(name);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal, &default_action, nullptr);
  // Pending until the handler returns, when it ends the program as it would have without us.
  raise(signal);
}

class BlockedSignals {
 public:
  BlockedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals)
      sigaddset(&set, signal);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~BlockedSignals() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  BlockedSignals(const BlockedSignals&) = delete;
  BlockedSignals& operator=(const BlockedSignals&) = delete;

 private:
  sigset_t old_;
};

// With the signals blocked. A signal the program ignores (nohup's SIGHUP) stays ignored, and one it
// handles itself stays its own.
void Arm(const char* temporary) {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int signal : kEndingSignals)
    sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kEndingSignals[i], nullptr, &g_previous[i]);
    g_handled[i] = !(g_previous[i].sa_flags & SA_SIGINFO) && g_previous[i].sa_handler == SIG_DFL;
    if (g_handled[i]) sigaction(kEndingSignals[i], &action, nullptr);
  }
  // A file-size limit must fail the write, not end the program before the temporary file is removed.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &g_previous_xfsz);
  g_temporary = temporary;
}

void Disarm() {
  g_temporary = nullptr;
  for (std::size_t i = 0; i < kSignalCount; ++i)
    if (g_handled[i]) sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  sigaction(SIGXFSZ, &g_previous_xfsz, nullptr);
}

}  // namespace

int ReplacementFile::Open(const char* path, int source, const struct stat* opened) {
  Abandon();
  error_ = 0;
  source_ = -1;
  if (const int error = FollowOwnLinks(path, target_); error != 0) return error_ = error;
  struct stat existing {};
  if (stat(target_.c_str(), &existing) != 0) return error_ = errno;
  if (!S_ISREG(existing.st_mode)) return error_ = S_ISDIR(existing.st_mode) ? EISDIR : kNotRegularFile;
  if (source >= 0 && opened != nullptr) {
    if (existing.st_dev != opened->st_dev || existing.st_ino != opened->st_ino) return error_ = kChanged;
    source_ = source;
    source_opened_ = *opened;
  }
  // A new file must not make writable a file the user made read-only.
  if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return error_ = errno;
  return Start(&existing);
}

int ReplacementFile::OpenNewOrExisting(const char* path) {
  Abandon();
  error_ = 0;
  source_ = -1;
  // ENOENT: `target_` is the name of the new file.
  if (const int error = FollowOwnLinks(path, target_); error != 0 && error != ENOENT) return error_ = error;
  struct stat existing {};
  if (stat(target_.c_str(), &existing) != 0) {
    if (errno != ENOENT) return error_ = errno;
    return Start(nullptr);
  }
  if (!S_ISREG(existing.st_mode)) return error_ = S_ISDIR(existing.st_mode) ? EISDIR : kNotRegularFile;
  if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return error_ = errno;
  return Start(&existing);
}

int ReplacementFile::Start(const struct stat* existing) {
  // A dot file of its own beside the target (same file system, so the rename is atomic).
  const std::size_t slash = target_.rfind('/');
  temporary_ = slash == std::string::npos ? "." + target_
                                          : target_.substr(0, slash + 1) + "." + target_.substr(slash + 1);
  temporary_ += ".XXXXXX";
  int error = 0;
  {
    BlockedSignals blocked;
    descriptor_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (descriptor_ < 0)
      error = errno;
    else
      Arm(temporary_.c_str());
  }
  if (descriptor_ < 0) {
    temporary_.clear();
    return error_ = error;
  }
  struct stat made {};
  if (fstat(descriptor_, &made) != 0) error = errno;
  if (existing != nullptr) {
    // The new file takes the old one's owner, group, mode and access ACL before any text goes in.
    if (error == 0 && (made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) &&
        fchown(descriptor_, existing->st_uid, existing->st_gid) != 0)
      error = errno;
    if (error == 0 && fchmod(descriptor_, existing->st_mode & 07777) != 0) error = errno;
    if (error == 0) error = CopyAccessAcl(target_, descriptor_);
  } else {
    // A new file as open(2) would make it; the temporary file is made for this process alone.
    const mode_t mask = umask(0);
    umask(mask);
    if (error == 0 && fchmod(descriptor_, 0666 & ~mask) != 0) error = errno;
  }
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

bool ReplacementFile::SourceUnchanged(std::uint64_t bytes_read) const {
  struct stat now {
  }, named{};
  if (fstat(source_, &now) != 0 || stat(target_.c_str(), &named) != 0) return false;
  const struct stat& opened = source_opened_;
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino && now.st_dev == opened.st_dev &&
         now.st_ino == opened.st_ino && now.st_size == opened.st_size &&
         static_cast<std::uint64_t>(now.st_size) == bytes_read &&
         now.st_mtim.tv_sec == opened.st_mtim.tv_sec && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec;
}

int ReplacementFile::Commit(std::uint64_t source_bytes_read) {
  if (descriptor_ < 0 && error_ == 0) error_ = EBADF;
  if (error_ == 0) Drain();
  if (error_ == 0 && fsync(descriptor_) != 0) error_ = errno;
  if (error_ == 0) {
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) error_ = errno;
  }
  // As late as can be: another program (the logger) may be writing the log still.
  if (error_ == 0 && source_ >= 0 && !SourceUnchanged(source_bytes_read)) error_ = kChanged;
  if (error_ == 0) {
    BlockedSignals blocked;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
      error_ = errno;
    } else {
      Disarm();
      temporary_.clear();
    }
  }
  if (error_ != 0) {
    const int error = error_;
    Abandon();
    return error_ = error;
  }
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
  if (!temporary_.empty()) {
    BlockedSignals blocked;
    unlink(temporary_.c_str());
    Disarm();
  }
  temporary_.clear();
  pending_.clear();
}
