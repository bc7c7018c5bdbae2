// Fuzz target: the whole program in process, driven by an arbitrary key stream over an arbitrary
// DB.DAT.
//
// Input: byte 0 is the length of the DB.DAT content that follows it (255: no DB.DAT, so the program
// starts with the first run); every byte after that is one key, except that a 0 byte and the byte after
// it are a key without a character and its scan code. The run ends when the program ends or asks for a
// key past the last one.
//
// Checked: no sanitizer report and no failure; the program ends only from the menu (status 0) or with
// status 106 on a DB.DAT it did not write itself; whenever DB.DAT changes it is in the form the program
// writes (two 23-character numbers and a grid square of that point, each line ended by CR LF); no
// temporary file of a save (DB.DAT.*) is ever seen while the program waits for a key or after it ended; the
// cursor stays on the screen; nothing in the scratch directory is left open.
//
// The program works on DB.DAT in the current directory, so each run changes into a scratch directory
// made once per process and changes back afterwards. libFuzzer writes its artifacts relative to the
// current directory, so an artifact prefix is made absolute (or added) before it parses its flags.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/console_device.h"
#include "console/program_exit.h"
#include "console/screen.h"
#include "fuzz/printable.h"
#include "screens/calc_state.h"
#include "screens/main_menu.h"

namespace {

constexpr const char* kStoredFile = "DB.DAT";
// Every save writes a temporary file of its own, named DB.DAT. and six characters.
constexpr std::string_view kTemporaryPrefix = "DB.DAT.";
constexpr std::uint8_t kNoStoredFile = 255;

std::string g_scratch;  // the scratch directory, an absolute path
int g_scratch_fd = -1;
int g_home_fd = -1;  // the directory the fuzzer was started in

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "program_fuzz: %s\n", what);
  if (!detail.empty()) std::fprintf(stderr, "  %s\n", Printable(detail).c_str());
  std::abort();
}

// The temporary files of saves in the current directory.
std::vector<std::string> TemporaryFiles() {
  std::vector<std::string> names;
  DIR* directory = opendir(".");
  if (directory == nullptr) Fail("cannot list the scratch directory");
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with(kTemporaryPrefix)) names.emplace_back(name);
  }
  closedir(directory);
  return names;
}

void RemoveTemporaryFiles() {
  for (const std::string& name : TemporaryFiles())
    unlink(name.c_str());
}

std::string ReadWholeFile(const char* name) {
  std::string content;
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) Fail("DB.DAT could not be read back", name);
  char buffer[512];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    content.append(buffer, count);
  std::fclose(file);
  return content;
}

// --- The form of DB.DAT as the program writes it -------------------------------------------------

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

bool MatchesStoredNumber(std::string_view text) {
  if (text.size() != 23 || (text[0] != ' ' && text[0] != '-') || !IsDigit(text[1]) || text[2] != '.')
    return false;
  for (std::size_t i = 3; i < 17; ++i)
    if (!IsDigit(text[i])) return false;
  if (text[17] != 'E' || (text[18] != '+' && text[18] != '-')) return false;
  for (std::size_t i = 19; i < 23; ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

// The Maidenhead square of a point, straight from its definition: 18 x 10 x 24 cells of 1/12 degree
// of longitude eastwards from 180 W, and of 1/24 degree of latitude northwards from the South Pole.
std::string SquareOf(long double lat, long double lon_west) {
  const auto cell = [](long double cells) {
    return static_cast<int>(std::clamp(std::floor(cells), 0.0L, 4319.0L));
  };
  const int x = cell((180 - lon_west) * 12);
  const int y = cell((lat + 90) * 24);
  return {static_cast<char>('A' + x / 240),      static_cast<char>('A' + y / 240),
          static_cast<char>('0' + x % 240 / 24), static_cast<char>('0' + y % 240 / 24),
          static_cast<char>('A' + x % 24),       static_cast<char>('A' + y % 24)};
}

// What is wrong with a DB.DAT the program wrote, or nullptr.
const char* WrittenFileFault(const std::string& content) {
  if (content.size() != 58) return "DB.DAT is not three lines of 23, 23 and 6 characters";
  const std::string_view text = content;
  if (text.substr(23, 2) != "\r\n" || text.substr(48, 2) != "\r\n" || text.substr(56, 2) != "\r\n")
    return "a line of DB.DAT is not ended by CR LF";
  if (!MatchesStoredNumber(text.substr(0, 23)) || !MatchesStoredNumber(text.substr(25, 23)))
    return "a number line of DB.DAT is not in the 23-character form";
  const std::string grid(text.substr(50, 6));
  if (grid[0] < 'A' || grid[0] > 'R' || grid[1] < 'A' || grid[1] > 'R' || !IsDigit(grid[2]) ||
      !IsDigit(grid[3]) || grid[4] < 'A' || grid[4] > 'X' || grid[5] < 'A' || grid[5] > 'X')
    return "the grid line of DB.DAT is not a 6-character grid square";
  const long double lat = std::strtold(content.substr(0, 23).c_str(), nullptr);
  const long double lon = std::strtold(content.substr(25, 23).c_str(), nullptr);
  if (!(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180)) return "DB.DAT holds a point off the globe";
  // The numbers are rounded to 15 digits, which can move a point on a cell edge across it.
  constexpr long double kSlack = 1e-9L;
  for (long double dlat : {0.0L, -kSlack, kSlack})
    for (long double dlon : {0.0L, -kSlack, kSlack})
      if (SquareOf(lat + dlat, lon + dlon) == grid) return nullptr;
  return "the grid square in DB.DAT is not the square of its latitude and longitude";
}

// --- The key script -----------------------------------------------------------------------------

struct KeysExhausted {};

struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long mtime_s = 0;
  long mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const char* name) {
  struct stat info {};
  if (lstat(name, &info) != 0) return {};
  return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

class FuzzKeys : public ConsoleDevice {
 public:
  explicit FuzzKeys(std::vector<KeyPress> keys) : keys_(std::move(keys)), stored_(IdentityOf(kStoredFile)) {}

  bool WaitKey(const Screen& screen, KeyPress& key) override {
    CheckBetweenKeys(screen);
    if (next_ >= keys_.size()) throw KeysExhausted{};
    key = keys_[next_++];
    return true;
  }
  bool BreakRequested() override { return false; }
  void DiscardTypeahead() override { next_ = keys_.size(); }

  // Whatever the program did to the files and the screen, seen between two keys or at the end.
  void CheckBetweenKeys(const Screen& screen) {
    if (screen.column() < 1 || screen.column() > Screen::kColumns || screen.row() < 1 ||
        screen.row() > Screen::kRows)
      Fail("the cursor is off the screen");
    if (const auto left = TemporaryFiles(); !left.empty())
      Fail("a temporary file is left behind", left.front());
    const FileIdentity now = IdentityOf(kStoredFile);
    if (now == stored_) return;
    if (!now.exists) Fail("DB.DAT vanished");
    stored_ = now;
    written_ = true;
    const std::string content = ReadWholeFile(kStoredFile);
    if (const char* fault = WrittenFileFault(content)) Fail(fault, content);
  }

  bool written() const { return written_; }

 private:
  std::vector<KeyPress> keys_;
  std::size_t next_ = 0;
  FileIdentity stored_;
  bool written_ = false;
};

std::vector<KeyPress> DecodeKeys(const std::uint8_t* data, std::size_t size) {
  std::vector<KeyPress> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      keys.push_back(KeyPress{data[i], 0});
    } else {
      const std::uint8_t scan = i + 1 < size ? data[++i] : 0;
      keys.push_back(KeyPress{0, scan});
    }
  }
  return keys;
}

void WriteInitialFile(const std::uint8_t* data, std::size_t size) {
  const int descriptor = open(kStoredFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) Fail("cannot write DB.DAT in the scratch directory");
  for (std::size_t written = 0; written < size;) {
    const ssize_t count = write(descriptor, data + written, size - written);
    if (count <= 0) Fail("cannot write DB.DAT in the scratch directory");
    written += static_cast<std::size_t>(count);
  }
  close(descriptor);
}

// A descriptor still open on a file of the scratch directory once the run is over is a leak.
void CheckNothingLeftOpen() {
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return;
  const std::string prefix = g_scratch + "/";
  while (const dirent* entry = readdir(directory)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    if (std::string_view(target, static_cast<std::size_t>(length)).starts_with(prefix)) {
      closedir(directory);
      Fail("a file of the scratch directory is still open after the run",
           std::string_view(target, static_cast<std::size_t>(length)));
    }
  }
  closedir(directory);
}

void RemoveScratch() {
  if (g_scratch.empty()) return;
  unlink((g_scratch + "/" + kStoredFile).c_str());
  if (fchdir(g_scratch_fd) == 0) RemoveTemporaryFiles();
  rmdir(g_scratch.c_str());
}

std::string CurrentDirectory() {
  char path[4096];
  if (getcwd(path, sizeof path) == nullptr) Fail("no current directory");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string home = CurrentDirectory();
  g_home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // tmpfs where there is one: the program flushes every write to disk, which costs nothing there.
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmpdir != nullptr ? tmpdir : "/tmp");
  std::string pattern = base + "/gridcalc-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a scratch directory", pattern);
  // Resolved, since the open-file check compares it with the targets of /proc/self/fd.
  char* resolved = realpath(pattern.c_str(), nullptr);
  if (resolved == nullptr) Fail("cannot resolve the scratch directory", pattern);
  g_scratch = resolved;
  std::free(resolved);
  g_scratch_fd = open(g_scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_home_fd < 0 || g_scratch_fd < 0) Fail("cannot open the working directories");
  std::atexit(RemoveScratch);

  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  bool has_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    for (std::string_view flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (!argument.starts_with(flag)) continue;
      has_prefix = true;
      if (argument.size() > flag.size() && argument[flag.size()] != '/')
        argument.insert(flag.size(), home + "/");
    }
    arguments.push_back(argument);
  }
  if (!has_prefix) arguments.push_back("-artifact_prefix=" + home + "/");
  for (std::string& argument : arguments)
    pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (fchdir(g_scratch_fd) != 0) Fail("cannot change into the scratch directory");
  unlink(kStoredFile);
  RemoveTemporaryFiles();

  const std::uint8_t stored_length = data[0];
  std::size_t offset = 1;
  if (stored_length != kNoStoredFile) {
    const std::size_t length = std::min<std::size_t>(stored_length, size - 1);
    WriteInitialFile(data + 1, length);
    offset += length;
  }

  ResetCalcState();
  ResetConsole();
  FuzzKeys keys(DecodeKeys(data + offset, size - offset));
  AttachConsole(&keys);
  try {
    const int status = RunProgram();
    if (status != 0) Fail("the menu's X ended the program with a status other than 0");
  } catch (const KeysExhausted&) {
  } catch (const ProgramExit& exit) {
    if (exit.status != 106) Fail("the program ended with an unexpected status", exit.message);
    if (keys.written()) Fail("a DB.DAT the program wrote itself could not be read", exit.message);
    if (!exit.message.starts_with("Runtime error 106 at ")) Fail("the run-time error message", exit.message);
  }
  keys.CheckBetweenKeys(ConsoleScreen());
  AttachConsole(nullptr);
  ResetCalcState();  // closes DB.DAT if the run stopped while it was open
  CheckNothingLeftOpen();

  unlink(kStoredFile);
  RemoveTemporaryFiles();
  if (fchdir(g_home_fd) != 0) Fail("cannot change back from the scratch directory");
  return 0;
}
