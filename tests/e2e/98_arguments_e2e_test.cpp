// The built programs run as a shell runs them: gridcalc's answers to arguments without touching the
// terminal or DB.DAT, and gridcalc-cli as scripts call it, with no curses library linked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs `command` with standard input from /dev/null in a fresh directory of its own.
class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gridcalc-args-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + directory_ + "'").c_str()); }

  Result Run(const std::string& command) {
    const std::string line = "cd '" + directory_ + "' && " + command + " </dev/null >out 2>err";
    const int raw = std::system(line.c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = Slurp(directory_ + "/out");
    result.err = Slurp(directory_ + "/err");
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

}  // namespace
