// Odd things named DB.DAT and a file-size limit, in a real terminal: the program neither blocks nor
// spins, answers Ctrl-C at once, and ends a failed save with its status and the terminal restored.
#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/terminal_session.h"
#include "tests/fixtures.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kFirstRunNotice = "Your grid square needs to be calculated to continue.";

struct OddFile {
  const char* name;
  void (*make)(const std::string& path);
};

// None of them is a stored location: the first run is drawn at once, and Ctrl-C ends it there.
TEST(StoredFileEndToEnd, ANameThatIsNoFileGivesTheFirstRunAndCtrlCEndsIt) {
  const OddFile cases[] = {
      {"a link to /dev/zero", [](const std::string& path) { symlink("/dev/zero", path.c_str()); }},
      {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0644); }},
      {"a directory", [](const std::string& path) { mkdir(path.c_str(), 0755); }},
      {"an empty file", [](const std::string& path) { std::ofstream{path}; }},
  };
  for (const OddFile& odd : cases) {
    SessionOptions options;
    options.have_db = false;
    options.prepare = [&](const std::string& directory) { odd.make(directory + "/DB.DAT"); };
    TmuxSession session(options);
    const Capture notice = session.WaitForText(kFirstRunNotice);
    ASSERT_TRUE(Has(notice, kFirstRunNotice)) << odd.name << "\n" << notice.Text();
    const int pid = session.ProgramPid();
    const double cpu = ProcessCpuSeconds(pid);
    session.SendKeys("C-c");
    EXPECT_EQ(session.WaitForExit(kQuickStep), 255) << odd.name;
    EXPECT_TRUE(session.ModesRestored()) << odd.name;
    EXPECT_LT(cpu, 0.5) << odd.name << ": CPU seconds before Ctrl-C";
  }
}

// DB.DAT made endless while the program runs: a file of 4 GB (sparse) or a link to /dev/zero. Option 8
// ends at once, with the status of a malformed file or of one that cannot be opened for reading.
TEST(StoredFileEndToEnd, AnEndlessFileEndsOptionEightAtOnce) {
  const struct {
    const char* name;
    void (*make)(const std::string& path);
    int status;
  } cases[] = {
      {"a 4 GB file", [](const std::string& path) { std::filesystem::resize_file(path, 4'000'000'000ULL); },
       106},
      {"a link to /dev/zero",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_symlink("/dev/zero", path);
       },
       5},
  };
  for (const auto& c : cases) {
    SessionOptions options;
    options.db_dat = kFn31prFile;
    TmuxSession session(options);
    session.WaitForText("Select an Option");
    c.make(session.directory() + "/DB.DAT");
    const auto pressed = steady_clock::now();
    session.SendText("8");
    const int status = session.WaitForExit(kQuickStep);
    const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - pressed).count();
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_TRUE(session.ModesRestored()) << c.name;
    EXPECT_TRUE(Has(session.Screen(), "Runtime error ")) << c.name << "\n" << session.Screen().Text();
    std::printf("DB.DAT %s: option 8 ended with %d after %lld ms\n", c.name, status,
                static_cast<long long>(took));
  }
}

// prlimit --fsize=20: the save cannot write its 58 bytes. It ends with the disk-write error, the old
// file intact, no temporary file left, the terminal restored (not killed by SIGXFSZ).
TEST(StoredFileEndToEnd, AFileSizeLimitEndsTheSaveWith101AndKeepsTheOldFile) {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  options.wrapper = "prlimit --fsize=20";
  TmuxSession session(options);
  session.WaitForText("Select an Option");
  session.SendText("8");
  session.WaitForText("Do you want to change this?");
  session.SendText("y10\r");
  session.WaitForText("your longitude");
  session.SendText("20\r");
  EXPECT_EQ(session.WaitForExit(), 101);
  EXPECT_TRUE(session.ModesRestored());
  const Capture after = session.Screen();
  EXPECT_TRUE(Has(after, "Runtime error 101 at ")) << after.Text();
  EXPECT_FALSE(Has(after, "your longitude")) << "the alternate screen was left\n" << after.Text();
  EXPECT_EQ(session.ReadFile("DB.DAT"), kFn31prFile);
  for (const auto& entry : std::filesystem::directory_iterator(session.directory())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("DB.DAT.")) << entry.path();
  }
}

// The user's own DB.DAT in a directory the user may not write is rewritten in place; under a limit of
// 5 bytes that rewrite cannot finish. It ends with 101 and the old file as it was, never a mix of
// the new latitude's first bytes and the old rest (which gridcalc-cli read as IN05an).
TEST(StoredFileEndToEnd, AnInPlaceRewriteUnderAFileSizeLimitKeepsTheOldFile) {
  ASSERT_EQ(geteuid(), 0u) << "the directory the user may not write needs root to set up";
  SessionOptions options;
  options.db_dat = kFn31prFile;
  options.prepare = [](const std::string& directory) {
    chmod(directory.c_str(), 0755);  // root's: the user may enter it, not write it
    chown((directory + "/DB.DAT").c_str(), 65534, 65534);
  };
  options.wrapper = "setpriv --reuid=65534 --regid=65534 --clear-groups prlimit --fsize=5";
  TmuxSession session(options);
  session.WaitForText("Select an Option");
  session.SendText("8");
  session.WaitForText("Do you want to change this?");
  session.SendText("y10\r20\r");
  EXPECT_EQ(session.WaitForExit(), 101);
  EXPECT_TRUE(session.ModesRestored());
  EXPECT_TRUE(Has(session.Screen(), "Runtime error 101 at ")) << session.Screen().Text();
  EXPECT_EQ(session.ReadFile("DB.DAT"), kFn31prFile);
}

// Option 8 over a DB.DAT shared through an ACL (setfacl -m u:OTHER:rw): getfacl shows the same
// before and after, and the group gains nothing.
TEST(StoredFileEndToEnd, OptionEightKeepsTheFilesAcl) {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  options.db_mode = 0640;
  options.prepare = [](const std::string& directory) {
    const acl_t acl = acl_from_text("u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
    acl_set_file((directory + "/DB.DAT").c_str(), ACL_TYPE_ACCESS, acl);
    acl_free(acl);
  };
  TmuxSession session(options);
  const std::string path = session.directory() + "/DB.DAT";
  const auto acl_text = [&] {
    const acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    char* text = acl != nullptr ? acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS) : nullptr;
    const std::string result = text != nullptr ? text : "";
    acl_free(text);
    acl_free(acl);
    return result;
  };
  const std::string before = acl_text();
  ASSERT_EQ(before, "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---");
  session.WaitForText("Select an Option");
  session.SendText("8");
  session.WaitForText("Do you want to change this?");
  session.SendText("y10\r20\r");
  session.WaitForText("Your coordinates are now set for:");
  EXPECT_EQ(session.ReadFile("DB.DAT"), " 1.00000000000000E+0001\r\n 2.00000000000000E+0001\r\nIK00AA\r\n");
  EXPECT_EQ(acl_text(), before);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0660u);  // the group bits show the ACL's mask, as before
  session.SendText("qqx");
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
