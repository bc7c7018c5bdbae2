// The log subcommands against the world a log lives in, run as the real program: a full disk, a
// logger that writes the log while adif reads it, a signal while the new log is half written,
// another user's symbolic link, a FIFO and a device where a log should be. Whatever happens, the
// log is as it was (or as the other program left it), no temporary file stays beside it, and a
// failure is status 1 with a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/terminal_session.h"
#include "tests/fixtures.h"

namespace {

using std::chrono::steady_clock;

extern "C" char** environ;

// The program with `arguments` (after `wrapper`, a program that execs it: prlimit, setpriv) on the
// given descriptors. The signals the tests send have their default action in it.
pid_t Start(const std::vector<std::string>& wrapper, const std::vector<std::string>& arguments, int in,
            int out, int err) {
  std::vector<std::string> words = wrapper;
  words.push_back(GRIDCALC_CLI_BINARY);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
    sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// Waits for the process to end; false (and the process killed) when it has not by kPatience: a
// program that blocks on a FIFO fails the test instead of hanging it.
bool Ended(pid_t pid, int& wait_status) {
  const auto deadline = steady_clock::now() + kPatience;
  while (steady_clock::now() < deadline) {
    if (waitpid(pid, &wait_status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &wait_status, 0);
  return false;
}

struct Ran {
  bool ended = false;
  int status = -1;  // the exit status; -1 when it did not exit
  std::string err;
};

class LogFiles : public ::testing::Test {
 protected:
  void SetUp() override { directory_ = MakeTempDirectory(); }
  void TearDown() override {
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
    std::filesystem::remove_all(directory_);
  }
  std::string Path(const std::string& name) const { return directory_ + "/" + name; }
  // Each case of a table starts from an empty directory, whatever the one before left in it.
  void Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
      std::filesystem::remove_all(entry.path());
  }
  // The names in the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs the program to its end (standard input from `in`, or /dev/null), keeping standard error.
  Ran Run(const std::vector<std::string>& arguments, const std::vector<std::string>& wrapper = {},
          const std::string& in = "/dev/null") const {
    const std::string err_path = "/tmp/gridcalc-e2e-err-" + std::to_string(getpid());
    const int input = open(in.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Ran ran;
    const pid_t pid = Start(wrapper, arguments, input, out, err);
    close(input);
    close(out);
    close(err);
    int wait_status = 0;
    if (pid > 0) {
      ran.ended = Ended(pid, wait_status);
      if (ran.ended && WIFEXITED(wait_status)) ran.status = WEXITSTATUS(wait_status);
    }
    ran.err = ReadWholeFile(err_path);
    unlink(err_path.c_str());
    return ran;
  }
  // A tmpfs of `size` over the directory; false when it cannot be had (not root).
  bool MountSmallDisk(const std::string& size) {
    mounted_ =
        mount("tmpfs", directory_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) == 0;
    return mounted_;
  }

  std::string directory_;
  bool mounted_ = false;
};

// An ADI log of `records` contacts, each filled with a distance of 8 bytes more ("<DISTANCE:6>5372.7").
std::string AdiLog(int records) {
  std::string log = "WSJT-X ADIF Export<eoh>\n";
  for (int i = 0; i < records; ++i)
    log += "<call:4>W1AW <gridsquare:6>FN31pr <my_gridsquare:6>IO91wm <eor>\n";
  return log;
}

// An EDI log of `records` contacts whose points are all wrong, so that --fix rewrites every one;
// `last` goes after them, before [END;1].
std::string EdiLog(int records, const std::string& last = "") {
  std::string log =
      "[REG1TEST;1]\nPWWLo=JO55WW\nPBand=144 MHz\n[QSORecords;" + std::to_string(records) + "]\n";
  for (int i = 0; i < records; ++i)
    log += "240504;1400;OZ2DEF;1;59;001;59;001;;JO65FR;4;;;;\n";
  return log + last + "[END;1]\n";
}

// A disk too small for the filled copy beside the log: the last write fails, with every byte
// before it written. The log stays, nothing is left beside it, and the status is 1 without a
// summary that would read as success.
TEST_F(LogFiles, AFullDiskFailsTheWriteAndLeavesTheLog) {
  if (!MountSmallDisk("64k")) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
  // 40 kB of log and 45 kB filled do not fit in 64 kB together; each is shorter than one write.
  const struct {
    const char* what;
    std::string log;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {"adif --in-place",
       AdiLog(600),
       {"adif", "--in-place", Path("log")},
       "gridcalc-cli: cannot write " + Path("log") +
           ": No space left on device (the log is left as it was)\n"},
      {"adif -o",
       AdiLog(600),
       {"adif", Path("log"), "-o", Path("out")},
       "gridcalc-cli: cannot write " + Path("out") + ": No space left on device\n"},
      {"edi --fix --in-place",
       EdiLog(800),
       {"edi", "--fix", "--in-place", Path("log")},
       "gridcalc-cli: cannot write " + Path("log") +
           ": No space left on device (the log is left as it was)\n"},
      {"edi --fix -o",
       EdiLog(800),
       {"edi", "--fix", Path("log"), "-o", Path("out")},
       "gridcalc-cli: cannot write " + Path("out") + ": No space left on device\n"},
  };
  for (const auto& c : cases) {
    Empty();
    WriteWholeFile(Path("log"), c.log);
    const Ran ran = Run(c.arguments);
    EXPECT_EQ(ran.status, 1) << c.what;
    EXPECT_EQ(ran.err, c.message) << c.what;
    EXPECT_EQ(ReadWholeFile(Path("log")), c.log) << c.what;
    EXPECT_EQ(Names(), std::vector<std::string>{"log"}) << c.what;
  }
}

// Whether /proc tells which system call a process is in (not every kernel is built to).
bool SystemCallsShown() {
  std::ifstream file("/proc/self/syscall");
  std::string line;
  return std::getline(file, line) && !line.empty();
}

// The program stopped at a known point: it has read the whole log and is writing its one message
// (the last record has no <EOR>, which only the end of the log shows) to a standard error that is
// full and that nobody reads yet. The new log is then half made, and not yet renamed.
class StoppedRun {
 public:
  explicit StoppedRun(const std::vector<std::string>& arguments) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    read_end_ = ends[0];
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    while (write(ends[1], "x", 1) == 1)
      ++filling_;
    fcntl(ends[1], F_SETFL, 0);
    const int in = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_ = Start({}, arguments, in, in, ends[1]);
    close(in);
    close(ends[1]);
  }
  ~StoppedRun() {
    if (read_end_ >= 0) close(read_end_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Whether it has come to the write on standard error (and sleeps in it): /proc says which system
  // call a process is in.
  bool Stopped() const {
    const auto deadline = steady_clock::now() + kPatience;
    const std::string at_write = std::to_string(SYS_write) + " 0x2 ";
    while (pid_ > 0 && steady_clock::now() < deadline) {
      std::ifstream file("/proc/" + std::to_string(pid_) + "/syscall");
      std::string line;
      std::getline(file, line);
      if (line.rfind(at_write, 0) == 0 && ProcessState(pid_) == 'S') return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  pid_t pid() const { return pid_; }
  // Reads standard error to its end, so that the program goes on; returns what it wrote.
  std::string Release() {
    std::string text;
    char piece[4096];
    for (ssize_t count; (count = read(read_end_, piece, sizeof piece)) != 0;) {
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) break;
      text.append(piece, static_cast<std::size_t>(count));
    }
    return text.substr(std::min(filling_, text.size()));
  }
  void CloseStandardError() {
    close(read_end_);
    read_end_ = -1;
  }
  // Waits for the end; false when it did not come by kPatience.
  bool Wait(int& wait_status) {
    waited_ = true;
    return Ended(pid_, wait_status);
  }

 private:
  pid_t pid_ = -1;
  int read_end_ = -1;
  std::size_t filling_ = 0;  // the bytes that filled the pipe before the program wrote any
  bool waited_ = false;
};

// A logger writes the log while adif --in-place fills it: it appends a record, rewrites it, or
// renames a new log over it after adif has read to the end. adif refuses to replace it, leaves
// the other program's log, and removes its temporary file.
TEST_F(LogFiles, ALiveLogIsNeverReplacedByAnOlderCopy) {
  if (!SystemCallsShown()) GTEST_SKIP() << "/proc/<pid>/syscall is not there to show where the program waits";
  const std::string adi = AdiLog(3) + "<call:4>K1AB";                // a record still being written
  const std::string edi = EdiLog(3, "240504;1500;DL1B;1;59;002\n");  // a line that cannot be read
  const std::string appended = "<call:4>K1ZZ <gridsquare:4>FN42 <eor>\n";
  const struct {
    const char* what;
    std::string log;
    std::vector<std::string> arguments;
    void (*other)(const std::string& path, const std::string& appended);
  } cases[] = {
      {"adif, a record appended",
       adi,
       {"adif", "--in-place"},
       [](const std::string& path, const std::string& more) {
         std::ofstream(path, std::ios::binary | std::ios::app) << more;
       }},
      {"adif, the log rewritten to the same size",
       adi,
       {"adif", "--in-place"},
       [](const std::string& path, const std::string&) {
         std::string text = ReadWholeFile(path);
         text.replace(text.find("W1AW"), 4, "W2AW");
         WriteWholeFile(path, text);
       }},
      {"adif, a new log renamed over it",
       adi,
       {"adif", "--in-place"},
       [](const std::string& path, const std::string& more) {
         WriteWholeFile(path + ".new", more);
         rename((path + ".new").c_str(), path.c_str());
       }},
      {"edi, a record appended",
       edi,
       {"edi", "--fix", "--in-place"},
       [](const std::string& path, const std::string&) {
         std::ofstream(path, std::ios::binary | std::ios::app)
             << "240504;1501;DL1C;1;59;003;59;003;;JO65FR;4;;;;\n";
       }},
  };
  for (const auto& c : cases) {
    Empty();
    const std::string path = Path("log");
    WriteWholeFile(path, c.log);
    // An old time, so that a rewrite at once still shows in the modification time.
    const timespec old[2] = {{1500000000, 0}, {1500000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), old, 0);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(path);
    StoppedRun run(arguments);
    ASSERT_TRUE(run.Stopped()) << c.what;
    c.other(path, appended);
    const std::string theirs = ReadWholeFile(path);
    const std::string err = run.Release();
    int wait_status = 0;
    ASSERT_TRUE(run.Wait(wait_status)) << c.what;
    EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 1) << c.what << "\n" << err;
    EXPECT_NE(err.find("cannot write " + path + ": another program changed it while it was read"),
              std::string::npos)
        << c.what << "\n"
        << err;
    EXPECT_EQ(ReadWholeFile(path), theirs) << c.what;
    EXPECT_EQ(Names(), std::vector<std::string>{"log"}) << c.what;
  }
}

// A signal while the new log is half written (SIGPIPE: standard error's reader has gone) ends the
// program by that signal, as before, and the temporary file goes with it.
TEST_F(LogFiles, ASignalLeavesNoTemporaryFile) {
  if (!SystemCallsShown()) GTEST_SKIP() << "/proc/<pid>/syscall is not there to show where the program waits";
  const std::string log = AdiLog(3) + "<call:4>K1AB";
  // SIGQUIT dumps no core into the build directory.
  rlimit core{};
  getrlimit(RLIMIT_CORE, &core);
  const rlimit no_core{0, core.rlim_max};
  setrlimit(RLIMIT_CORE, &no_core);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    Empty();
    const std::string path = Path("log.adi");
    WriteWholeFile(path, log);
    StoppedRun run({"adif", "--in-place", path});
    ASSERT_TRUE(run.Stopped());
    ASSERT_EQ(Names().size(), 2u) << "the new log is being written beside the old";
    if (signal == SIGPIPE)
      run.CloseStandardError();
    else
      kill(run.pid(), signal);
    int wait_status = 0;
    ASSERT_TRUE(run.Wait(wait_status));
    EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal) << wait_status;
    EXPECT_EQ(ReadWholeFile(path), log);
    EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
  }
  setrlimit(RLIMIT_CORE, &core);
}

// In a shared directory, a link another user made where an output goes is never written through:
// root would otherwise overwrite the file it points at.
TEST_F(LogFiles, AnotherUsersLinkIsNotWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "a link owned by another user needs root to make";
  ASSERT_EQ(chmod(directory_.c_str(), 01777), 0);
  const std::string adi = AdiLog(2), edi = EdiLog(2);
  const struct {
    const char* what;
    std::string log;
    std::vector<std::string> arguments;  // the link is "out"
  } cases[] = {
      {"adif -o", adi, {"adif", Path("log"), "-o", Path("out")}},
      {"adif --in-place", adi, {"adif", "--in-place", Path("out")}},
      {"edi --fix -o", edi, {"edi", "--fix", Path("log"), "-o", Path("out")}},
      {"edi --fix --in-place", edi, {"edi", "--fix", "--in-place", Path("out")}},
  };
  for (const auto& c : cases) {
    Empty();
    WriteWholeFile(Path("log"), c.log);
    WriteWholeFile(Path("target"), c.log);
    ASSERT_EQ(symlink(Path("target").c_str(), Path("out").c_str()), 0);
    ASSERT_EQ(lchown(Path("out").c_str(), 65534, 65534), 0);
    const Ran ran = Run(c.arguments);
    EXPECT_EQ(ran.status, 1) << c.what << "\n" << ran.err;
    EXPECT_NE(ran.err.find("Permission denied"), std::string::npos) << c.what << "\n" << ran.err;
    EXPECT_EQ(ReadWholeFile(Path("target")), c.log) << c.what;
    struct stat link {};
    EXPECT_TRUE(lstat(Path("out").c_str(), &link) == 0 && S_ISLNK(link.st_mode)) << c.what;
    EXPECT_EQ(Names(), (std::vector<std::string>{"log", "out", "target"})) << c.what;
  }
}

// A FIFO or a device where a log or an output is named is refused before it is opened: nothing
// blocks (a FIFO without a writer), nothing acts (/dev/ptmx makes a terminal when opened). A
// device node of our own, watched by inotify, tells whether the program opened it.
TEST_F(LogFiles, AFifoOrADeviceIsRefusedUnopened) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  const bool device = mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  WriteWholeFile(Path("log"), AdiLog(2));
  WriteWholeFile(Path("log.edi"), EdiLog(2));
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string refused;  // the name the message gives
  } cases[] = {
      {"adif --in-place FIFO", {"adif", "--in-place", Path("fifo")}, Path("fifo")},
      {"adif FIFO", {"adif", Path("fifo")}, Path("fifo")},
      {"adif -o FIFO", {"adif", Path("log"), "-o", Path("fifo")}, Path("fifo")},
      {"edi --fix --in-place FIFO", {"edi", "--fix", "--in-place", Path("fifo")}, Path("fifo")},
      {"edi --fix -o FIFO", {"edi", "--fix", Path("log.edi"), "-o", Path("fifo")}, Path("fifo")},
      {"adif --in-place /dev/ptmx", {"adif", "--in-place", "/dev/ptmx"}, "/dev/ptmx"},
      {"edi --fix --in-place /dev/ptmx", {"edi", "--fix", "--in-place", "/dev/ptmx"}, "/dev/ptmx"},
      {"adif --in-place device", {"adif", "--in-place", Path("null")}, Path("null")},
      {"edi device", {"edi", Path("null")}, Path("null")},
      {"adif -o device", {"adif", Path("log"), "-o", Path("null")}, Path("null")},
  };
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  if (device) {
    ASSERT_GE(inotify_add_watch(watch, Path("null").c_str(), IN_OPEN), 0);
  }
  for (const auto& c : cases) {
    if (c.refused == Path("null") && !device) {
      std::cout << "skipped (mknod needs root): " << c.what << "\n";
      continue;
    }
    const Ran ran = Run(c.arguments);
    EXPECT_TRUE(ran.ended) << c.what << ": still waiting when killed";
    EXPECT_EQ(ran.status, 1) << c.what << "\n" << ran.err;
    EXPECT_NE(ran.err.find(c.refused + ": not a regular file"), std::string::npos) << c.what << "\n"
                                                                                   << ran.err;
    char events[4096];
    EXPECT_LE(read(watch, events, sizeof events), 0) << c.what << ": the device was opened";
  }
  close(watch);
  EXPECT_EQ(ReadWholeFile(Path("log")), AdiLog(2));
  EXPECT_EQ(Names().size(), device ? 4u : 3u);
}

}  // namespace
