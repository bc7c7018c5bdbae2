// --in-place and -o: the log replaced only whole, with its mode kept; a write that cannot finish (a
// file-size limit, a directory that cannot take the temporary file) leaves the log as it was and no
// temporary file beside it.
#include <acl/libacl.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/replacement_file.h"
#include "tests/cli_harness.h"
#include "tests/fixtures.h"

namespace {

class LogDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/gridcalc-adif-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    directory_ = name;
    path_ = directory_ + "/log.adi";
  }
  void TearDown() override {
    chmod(directory_.c_str(), 0700);
    for (const std::string& name : Names())
      unlink((directory_ + "/" + name).c_str());
    rmdir(directory_.c_str());
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory_.c_str())) {
      while (const dirent* entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
          names.push_back(entry->d_name);
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // gridcalc-cli itself (under its emulator in a cross build), as a process, with `limit` in front of it.
  static int RunProgram(const std::string& limit, const std::string& arguments) {
    return ::RunProgram(limit, arguments).status;
  }

  std::string directory_, path_;
};

std::string Log(int records) {
  std::string log = "WSJT-X ADIF Export<eoh>\n";
  for (int i = 0; i < records; ++i)
    log += "<call:4>W1AW <gridsquare:6>FN31pr <my_gridsquare:6>IO91wm <eor>\n";
  return log;
}

TEST_F(LogDirectory, InPlaceReplacesTheLogWholeAndKeepsItsMode) {
  const std::string log = Log(3);
  WriteWholeFile(path_, log);
  chmod(path_.c_str(), 0640);
  const CliRun run = RunCliWith({"adif", "--in-place", path_});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadWholeFile(path_), RunCliWith({"adif"}, log).out);
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
}

std::string AccessAclText(const std::string& path) {
  const acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return "";
  char* text = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
  std::string result = text ? text : "";
  acl_free(text);
  acl_free(acl);
  return result;
}

// A log shared with another user through an ACL keeps it: the group's bits do not become the mask.
TEST_F(LogDirectory, InPlaceKeepsTheLogsAcl) {
  WriteWholeFile(path_, Log(2));
  const acl_t acl = acl_from_text("user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---");
  ASSERT_NE(acl, nullptr);
  ASSERT_EQ(acl_set_file(path_.c_str(), ACL_TYPE_ACCESS, acl), 0);
  acl_free(acl);
  const std::string before = AccessAclText(path_);
  struct stat old_info {};
  ASSERT_EQ(stat(path_.c_str(), &old_info), 0);
  EXPECT_EQ(RunCliWith({"adif", "--in-place", path_}).status, 0);
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_NE(info.st_ino, old_info.st_ino);
  EXPECT_EQ(AccessAclText(path_), before);
  EXPECT_EQ(info.st_mode & 07777, old_info.st_mode & 07777);
}

TEST_F(LogDirectory, AFileSizeLimitLeavesTheLogAsItWas) {
  const std::string log = Log(20000);  // about 1.3 MB, and more once filled
  WriteWholeFile(path_, log);
  const long limit_blocks = static_cast<long>(log.size() + 1000);
  EXPECT_NE(RunProgram("prlimit --fsize=" + std::to_string(limit_blocks), "adif --in-place " + path_), 0);
  EXPECT_EQ(ReadWholeFile(path_), log);
  EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
  // With room enough the same command replaces it.
  EXPECT_EQ(RunProgram("prlimit --fsize=" + std::to_string(limit_blocks * 2), "adif --in-place " + path_), 0);
  EXPECT_EQ(ReadWholeFile(path_), RunCliWith({"adif"}, log).out);
  EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
}

// The last write of a log shorter than one write, under a limit just below the filled log's size:
// the commit itself fails, and that is a failure (status 1), not a summary that reads as success.
TEST_F(LogDirectory, AFailedCommitIsAFailure) {
  const std::string log = Log(3);
  WriteWholeFile(path_, log);
  const std::size_t filled = RunCliWith({"adif"}, log).out.size();
  const CliRun run =
      ::RunProgram("prlimit --fsize=" + std::to_string(filled - 1), "adif --in-place " + path_);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "gridcalc-cli: cannot write " + path_ + ": File too large (the log is left as it was)\n");
  EXPECT_EQ(ReadWholeFile(path_), log);
  EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
}

// -o under a file-size limit: no part of a log is left in its place, nor a temporary beside it.
TEST_F(LogDirectory, AFileSizeLimitLeavesNoPartOfTheOutput) {
  const std::string log = Log(3);
  WriteWholeFile(path_, log);
  const CliRun run = ::RunProgram("prlimit --fsize=100", "adif " + path_ + " -o " + directory_ + "/out.adi");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "gridcalc-cli: cannot write " + directory_ + "/out.adi: File too large\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
}

// The log as the output, however it is reached, is refused before anything is written.
TEST_F(LogDirectory, TheLogIsNeverItsOwnOutput) {
  const std::string log = Log(2);
  WriteWholeFile(path_, log);
  ASSERT_EQ(symlink(path_.c_str(), (directory_ + "/link.adi").c_str()), 0);
  ASSERT_EQ(link(path_.c_str(), (directory_ + "/hard.adi").c_str()), 0);
  const std::string cases[] = {
      "adif -o " + path_ + " < " + path_,
      "adif - -o " + path_ + " < " + path_,
      "adif " + path_ + " -o " + directory_ + "/link.adi",
      "adif " + directory_ + "/hard.adi -o " + path_,
  };
  for (const std::string& arguments : cases) {
    const CliRun run = ::RunProgram("", arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.err.find(" is the log itself: use --in-place"), std::string::npos) << arguments << "\n"
                                                                                     << run.err;
    EXPECT_EQ(ReadWholeFile(path_), log) << arguments;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"hard.adi", "link.adi", "log.adi"}));
}

TEST_F(LogDirectory, ABadLogIsStillReplacedButAFailedReadIsNot) {
  // Bad records are copied: the replacement goes ahead and the status says so.
  const std::string log = Log(1) + "<call:9>x<eor>\n";
  WriteWholeFile(path_, log);
  const CliRun bad = RunCliWith({"adif", "--in-place", path_});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(ReadWholeFile(path_), RunCliWith({"adif"}, log).out);
  // A directory is no log to replace.
  const CliRun directory = RunCliWith({"adif", "--in-place", directory_});
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
}

TEST_F(LogDirectory, AReadOnlyDirectoryLeavesTheLogAsItWas) {
  const std::string log = Log(2);
  WriteWholeFile(path_, log);
  chmod(directory_.c_str(), 0500);
  if (geteuid() == 0) {
    // Root writes into any directory: the program runs as an unprivileged user who owns both.
    ASSERT_EQ(chown(directory_.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(path_.c_str(), 65534, 65534), 0);
    EXPECT_EQ(RunProgram("setpriv --reuid=65534 --regid=65534 --clear-groups", "adif --in-place " + path_),
              1);
  } else {
    const CliRun run = RunCliWith({"adif", "--in-place", path_});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot be replaced"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadWholeFile(path_), log);
  chmod(directory_.c_str(), 0700);
  EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
}

TEST_F(LogDirectory, OutputElsewhereAndNotOverTheLog) {
  const std::string log = Log(2);
  WriteWholeFile(path_, log);
  const std::string other = directory_ + "/filled.adi";
  EXPECT_EQ(RunCliWith({"adif", path_, "-o", other}).status, 0);
  EXPECT_EQ(ReadWholeFile(other), RunCliWith({"adif"}, log).out);
  EXPECT_EQ(RunCliWith({"adif", path_, "-o", path_}).status, 2);
  EXPECT_EQ(ReadWholeFile(path_), log);
}

TEST_F(LogDirectory, AnAbandonedReplacementLeavesNothing) {
  WriteWholeFile(path_, "old");
  {
    ReplacementFile file;
    ASSERT_EQ(file.Open(path_.c_str()), 0);
    EXPECT_TRUE(file.Write("new text"));
    EXPECT_EQ(Names().size(), 2u);
  }
  EXPECT_EQ(ReadWholeFile(path_), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
  ReplacementFile missing;
  EXPECT_NE(missing.Open((directory_ + "/none").c_str()), 0);
  EXPECT_EQ(Names(), std::vector<std::string>{"log.adi"});
}

}  // namespace
