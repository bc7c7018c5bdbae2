// The built programs run as a shell runs them: gridcalc's answers to arguments without touching the
// terminal or DB.DAT, and gridcalc-cli as scripts call it, with no curses library linked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/fixtures.h"

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs `command` with standard input from /dev/null in a fresh directory of its own; its standard
// output and error go to the files out and err unless `streams` redirects them elsewhere.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gridcalc-args-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + directory_ + "'").c_str()); }

  Result Run(const std::string& command, const std::string& streams = ">out 2>err") {
    const std::string line = "cd '" + directory_ + "' && " + command + " </dev/null " + streams;
    const int raw = std::system(line.c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadWholeFile(directory_ + "/out");
    result.err = ReadWholeFile(directory_ + "/err");
    std::remove((directory_ + "/out").c_str());
    std::remove((directory_ + "/err").c_str());
    return result;
  }
  bool Exists(const std::string& name) { return access((directory_ + "/" + name).c_str(), F_OK) == 0; }

  std::string directory_;
};

TEST_F(Shell, GridcalcAnswersHelpAndVersionAndRefusesOtherArguments) {
  const std::string gridcalc = std::string("TERM=xterm ") + GRIDCALC_BINARY;
  const Result help = Run(gridcalc + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("gridcalc-cli"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Result version = Run(gridcalc + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.substr(0, 9), "gridcalc ");
  for (const char* arguments : {"-x", "FN31", "--help --version", "--", "''"}) {
    const Result refused = Run(gridcalc + " " + arguments);
    EXPECT_EQ(refused.status, 2) << arguments;
    EXPECT_EQ(refused.out, "") << arguments;  // nothing drawn: not one byte to the terminal
    EXPECT_EQ(refused.err, "usage: gridcalc (no arguments; for scripts and whole logs use gridcalc-cli)\n");
  }
  EXPECT_FALSE(Exists("DB.DAT"));
}

TEST_F(Shell, GridcalcCliRunsAsAScriptCallsItWithoutCurses) {
  const std::string cli = GRIDCALC_CLI_BINARY;
  const Result distance = Run(cli + " distance FN31PR IO91 --format tsv");
  EXPECT_EQ(distance.status, 0) << distance.err;
  EXPECT_EQ(distance.out,
            "41.729167\t-72.708333\t51.500000\t-1.000000\t5372.683\t3338.431\t52.50\t288.10\tformula\n");
  std::ofstream(directory_ + "/log.txt") << "FN31 FN32\nnonsense\n";
  const Result batch = Run(cli + " batch log.txt");
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.out.find("FN31 to FN32: 111.073 km"), 0u);
  EXPECT_NE(batch.err.find("line 2"), std::string::npos);
  EXPECT_EQ(Run(cli + " distance FN31").status, 2);
  // The locale is never taken up: numbers are read and written with a decimal point.
  EXPECT_EQ(Run("LC_ALL=C.UTF-8 " + cli + " square 41.7147 -72.7272").out, "FN31pr\n");

  const Result linked = Run("readelf -d " + cli);
  ASSERT_EQ(linked.status, 0) << linked.err;
  EXPECT_NE(linked.out.find("NEEDED"), std::string::npos);
  EXPECT_EQ(linked.out.find("curses"), std::string::npos) << linked.out;
  EXPECT_EQ(linked.out.find("tinfo"), std::string::npos) << linked.out;
  EXPECT_FALSE(Exists("DB.DAT"));
}

// A failed write is a failure: a full disk, a closed descriptor, for the answers to --help and
// --version as for results; the message goes to standard error while that works.
TEST_F(Shell, AWriteThatFailsEndsTheRunWithStatusOne) {
  const std::string gridcalc = std::string("TERM=xterm ") + GRIDCALC_BINARY;
  const std::string cli = GRIDCALC_CLI_BINARY;
  std::ofstream(directory_ + "/log.txt") << "FN31 IO91\n";
  struct WriteCase {
    std::string command, out, message;
  };
  const std::string full = "cannot write the results: No space left on device\n";
  const std::string closed = "cannot write the results: Bad file descriptor\n";
  const WriteCase cases[] = {
      {gridcalc + " --help", ">/dev/full",
       "gridcalc: cannot write to standard output: No space left on device\n"},
      {gridcalc + " --version", ">&-", "gridcalc: cannot write to standard output: Bad file descriptor\n"},
      {cli + " --help", ">/dev/full", "gridcalc-cli: " + full},
      {cli + " --version", ">&-", "gridcalc-cli: " + closed},
      {cli + " batch --help", ">/dev/full", "gridcalc-cli: " + full},
      {cli + " square FN31", ">&-", "gridcalc-cli: " + closed},
      {cli + " batch log.txt", ">/dev/full", "gridcalc-cli: " + full},
  };
  for (const WriteCase& c : cases) {
    const Result result = Run(c.command, c.out + " 2>err");
    EXPECT_EQ(result.status, 1) << c.command << " " << c.out;
    EXPECT_EQ(result.err, c.message) << c.command << " " << c.out;
  }
  // With standard error gone too there is no one to tell, and the status says it.
  EXPECT_EQ(Run(cli + " --version", ">/dev/full 2>&-").status, 1);
  EXPECT_EQ(Run(gridcalc + " --help", ">/dev/full 2>&-").status, 1);
  // A batch whose messages cannot be written ends at the first: the next line is not answered.
  std::ofstream(directory_ + "/bad.txt") << "nonsense\nFN31 IO91\n";
  const Result unheard = Run(cli + " batch bad.txt", ">out 2>/dev/full");
  EXPECT_EQ(unheard.status, 1);
  EXPECT_EQ(unheard.out, "error: \"nonsense\" is not a grid square, a latitude or home\n");
}

// With SIGPIPE ignored, as many supervisors leave it, a batch whose reader has gone is told so by
// its first write, and ends there rather than reading the rest of its input: here an input far larger
// than anything the batch buffers is offered, and the batch stops taking it.
TEST_F(Shell, ABatchWhoseReaderHasGoneStopsReading) {
  int input[2], output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  const std::string err_path = directory_ + "/err";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGPIPE, SIG_IGN);  // kept across exec
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    std::FILE* err = std::fopen(err_path.c_str(), "w");
    if (err != nullptr) dup2(fileno(err), STDERR_FILENO);
    for (int fd : {input[0], input[1], output[0], output[1]})
      close(fd);
    execl(GRIDCALC_CLI_BINARY, GRIDCALC_CLI_BINARY, "batch", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  close(output[0]);  // the reader is gone before the first result
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  std::string chunk;
  for (int i = 0; i < 4096; ++i)
    chunk += "FN31 IO91\n";
  constexpr std::size_t kOffered = std::size_t{64} << 20;  // a thousand times the batch's buffers
  std::size_t taken = 0;
  bool refused = false;
  while (taken < kOffered && !refused) {
    const ssize_t written = write(input[1], chunk.data(), chunk.size());
    if (written > 0) taken += static_cast<std::size_t>(written);
    refused = written < 0 && errno == EPIPE;
  }
  close(input[1]);
  std::signal(SIGPIPE, previous);
  int raw = 0;
  ASSERT_EQ(waitpid(child, &raw, 0), child);
  EXPECT_TRUE(refused) << "the batch took all " << taken << " bytes offered";
  EXPECT_LT(taken, kOffered / 16);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(ReadWholeFile(err_path), "gridcalc-cli: cannot write the results: Broken pipe\n");
}

}  // namespace
