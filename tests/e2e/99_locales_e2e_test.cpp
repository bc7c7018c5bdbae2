// Both programs under the user's locale: locales whose decimal separator is not a point (ps_AF's is
// two bytes, U+066B; de_DE's and tr_TR's a comma, and tr_TR upper-cases i to İ). The screens take
// only the characters from it; every number is read and written with a point, in the file and on
// screen, exactly as in the C locale.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/terminal_session.h"
#include "tests/fixtures.h"

namespace {

struct LocaleCase {
  const char* name;       // as LANG and LC_ALL give it
  const char* source;     // localedef's input
  const char* separator;  // the locale's own decimal separator
};

const LocaleCase kLocales[] = {
    {"ps_AF.UTF-8", "ps_AF", "\xd9\xab"},
    {"de_DE.UTF-8", "de_DE", ","},
    {"tr_TR.UTF-8", "tr_TR", ","},
};

// The locales are compiled for this test into a scratch LOCPATH, so that it needs none installed.
class Locales : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    locpath_ = MakeTempDirectory();
    for (const LocaleCase& locale : kLocales) {
      // localedef warns (and may exit 1) about characters of a locale's sources; the files it
      // wrote are what counts, and the check below that the locale loads.
      const std::string command = std::string("localedef -i ") + locale.source + " -f UTF-8 '" + locpath_ +
                                  "/" + locale.name + "' >/dev/null 2>&1";
      std::system(command.c_str());
    }
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(locpath_); }

  // The locale really is there, with its own decimal separator: without it the test would prove
  // nothing. Asked of locale(1), as newlocale under LOCPATH leaks its path list in this process.
  static void ExpectLocaleLoads(const LocaleCase& locale) {
    const std::string output = locpath_ + "/decimal_point";
    const std::string command = "LOCPATH='" + locpath_ + "' LC_ALL=" + locale.name +
                                " locale decimal_point >'" + output + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << locale.name;
    EXPECT_EQ(ReadWholeFile(output), std::string(locale.separator) + "\n")
        << locale.name << " was not built into " << locpath_;
  }

  static std::string Wrapper() { return "env LOCPATH=" + locpath_; }

  static std::string locpath_;
};

std::string Locales::locpath_;

// Option 8 stores two small numbers (whose digits come the long way round) and a latitude of more
// than 19 digits; option 4 reports a distance. Everything on screen and in DB.DAT is as in C.
TEST_F(Locales, TheScreensReadAndWriteEveryNumberWithAPoint) {
  for (const LocaleCase& locale : kLocales) {
    SCOPED_TRACE(locale.name);
    ExpectLocaleLoads(locale);
    SessionOptions options;
    options.lang = locale.name;
    options.wrapper = Wrapper();
    TmuxSession session(options);
    // Option 8 from the menu: the keys of the new location, then the read-back screen and the file.
    const struct {
      const char* keys;
      std::vector<std::string> shown;
      const char* file;
    } stores[] = {
        {"0.0005\r-0.0009\r",
         {"Latitude = 0.0005 N", "Longitude = 0.0009 E", "Grid Square = JJ00aa"},
         " 5.00000000000000E-0004\r\n-9.00000000000000E-0004\r\nJJ00AA\r\n"},
        {"41.71450000000000000000\r72.7273\r",
         {"Latitude = 41.7145 N", "Grid Square = FN31pr"},
         " 4.17145000000000E+0001\r\n 7.27273000000000E+0001\r\nFN31PR\r\n"},
    };
    for (const auto& store : stores) {
      session.WaitForText("Select an Option");
      session.SendText("8");
      session.WaitForText("Do you want to change this?");
      session.SendText(std::string("y") + store.keys);
      // The read-back screen is drawn over the one before it: wait until the whole of it is up, not
      // only its heading, or a loaded machine shows the old lines beneath the new heading.
      const Capture shown = session.WaitFor([&](const Capture& capture) {
        if (!Has(capture, "Your coordinates are now set for:")) return false;
        for (const std::string& text : store.shown)
          if (!Has(capture, text)) return false;
        return true;
      });
      for (const std::string& text : store.shown)
        EXPECT_TRUE(Has(shown, text)) << shown.Text();
      EXPECT_EQ(session.ReadFile("DB.DAT"), store.file);
      session.SendText("qq");  // the read-back screen, then the box
    }
    session.WaitForText("Select an Option");
    session.SendText("4");
    session.SendText("0.0005\r-0.0009\r0.02\r-0.01\r");
    const Capture shown = session.WaitForText("Distance = 2.382 km");
    EXPECT_TRUE(Has(shown, "Distance = 2.382 km (1.480 miles)")) << shown.Text();
    session.SendText("q");
    session.WaitForText("Select an Option");
    session.SendText("x");
    EXPECT_EQ(session.WaitForExit(), 0);
  }
}

// gridcalc-cli reads the same numbers and DB.DAT with the same digits in every locale.
TEST_F(Locales, TheCommandLineReadsAndWritesEveryNumberWithAPoint) {
  const std::string directory = MakeTempDirectory();
  std::ofstream(directory + "/DB.DAT", std::ios::binary)
      << " 4.17145000000000000000000E+0001\r\n 7.27273000000000E+0001\r\nFN31PR\r\n";
  const auto run = [&](const std::string& environment, const std::string& arguments) {
    const std::string line = "cd '" + directory + "' && " + environment + " " + GRIDCALC_CLI_BINARY + " " +
                             arguments + " </dev/null >out 2>&1";
    const int raw = std::system(line.c_str());
    return std::to_string(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1) + ": " + ReadWholeFile(directory + "/out");
  };
  const char* const commands[] = {
      "distance 0.0005 0.0009 0.02 0.01",
      "--format json distance 41.71450000000000000000 -72.7273 IO91",
      "--format tsv distance home 0.0005,0.0009",
      "--dms square 41.71450000000000000000 -72.7273",
  };
  for (const char* command : commands) {
    const std::string expected = run("LC_ALL=C", command);
    EXPECT_EQ(expected.substr(0, 3), "0: ") << command << ": " << expected;
    for (const LocaleCase& locale : kLocales) {
      ExpectLocaleLoads(locale);
      EXPECT_EQ(run(Wrapper() + " LANG=" + locale.name + " LC_ALL=" + locale.name, command), expected)
          << locale.name << ": " << command;
    }
  }
  std::filesystem::remove_all(directory);
}

}  // namespace
