// The stored location file DB.DAT, the first run and option 8.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "app/flows.h"
#include "app/main_menu.h"
#include "app/stored_location.h"
#include "tests/screen_harness.h"

namespace {

constexpr const char* kFn31prFile = " 4.17140000000000E+0001\r\n 7.27270000000000E+0001\r\nFN31PR\r\n";

class StoredLocation : public ScreenTest {
 protected:
  // Runs a routine in a child process, as an unprivileged user when asked (root may write anything,
  // so permission faults only show for a plain user), and returns the status it ended with.
  int StatusInChild(const std::function<void()>& routine, bool as_plain_user = false,
                    long file_size_limit = -1) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      if (as_plain_user && geteuid() == 0) {
        chown(directory().c_str(), 65534, 65534);
        if (StoredFileExists()) chown((directory() + "/DB.DAT").c_str(), 65534, 65534);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(120);
      }
      if (file_size_limit >= 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails like one on a full disk
        rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      try {
        routine();
      } catch (const ProgramExit& exit) {
        _exit(exit.status);
      } catch (const ScriptExhausted&) {
        _exit(119);
      }
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> DirectoryEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory())) {
      names.push_back(entry.path().filename());
    }
    return names;
  }
};

TEST_F(StoredLocation, TheFileIsThreeLinesEndedByCrLf) {
  EXPECT_EQ(StoredLocationText(41.714, 72.727, "FN31PR"), kFn31prFile);
  EXPECT_EQ(StoredLocationText(-33.5, -151.25, "QF56PM"),
            "-3.35000000000000E+0001\r\n-1.51250000000000E+0002\r\nQF56PM\r\n");
  WriteStoredLocation(41.714, 72.727, "FN31PR");
  EXPECT_EQ(ReadStoredFile(), kFn31prFile);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"DB.DAT"});  // no temporary file left
}

TEST_F(StoredLocation, ReadingTakesSixGridCharactersAndSkipsTheRestOfEachLine) {
  WriteStoredFile("\r\n 4.17140000000000E+0001 note\r\n-7.1e1\r\nFN31PRXYZ\r\nmore\r\n");
  double lat = 0, lon = 0;
  std::string grid;
  ReadStoredLocation(lat, lon, grid);
  EXPECT_EQ(lat, 41.714);
  EXPECT_EQ(lon, -71);
  EXPECT_EQ(grid, "FN31PR");
  WriteStoredFile(" 1\r\n 2\r\nFN\r\n");
  ReadStoredLocation(lat, lon, grid);
  EXPECT_EQ(grid, "FN");
  WriteStoredFile(" 1\r\n");  // a shortened file reads as zeros and an empty square
  ReadStoredLocation(lat, lon, grid);
  EXPECT_EQ(lon, 0);
  EXPECT_EQ(grid, "");
}

TEST_F(StoredLocation, FirstRunAsksForTheFormatAndTheLocationAndCreatesTheFile) {
  keys.Type("q");  // the notice
  keys.Type(
      "9\x1b"
      "2");                   // only 1 or 2 answers the format question
  keys.Type("41.714\x1b\r");  // Esc cannot skip the entry: it beeps
  keys.Type("72.727\r");
  ASSERT_FALSE(Run(RunProgram));
  EXPECT_EQ(Row(7), "                   Your coordinates are now set for:");
  EXPECT_EQ(Row(9), "                         Latitude = 41.7140 N");
  EXPECT_EQ(Row(10), "                         Longitude = 72.7270 W");
  EXPECT_EQ(Row(11), "                         Grid Square = FN31pr");
  EXPECT_EQ(Row(13), "                      Press any key to continue...");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(ReadStoredFile(), kFn31prFile);
  EXPECT_EQ(CalcState.Choice, ' ');
}

TEST_F(StoredLocation, FirstRunScreensInOrder) {
  ASSERT_FALSE(Run(RunProgram));
  EXPECT_EQ(ScreenText(),
            "\n\n\n\n\n\n\n\n          Your grid square needs to be calculated to continue.\n\n\n\n"
            "                      Press any key to continue...");
  ResetCalcState();
  ResetConsole();
  keys.Type("q");
  ASSERT_FALSE(Run(RunProgram));
  EXPECT_EQ(Row(9), "      Select the format in which to enter your latitude & longitude:");
  EXPECT_EQ(Row(11), "                    1) Degrees/Minutes/Seconds");
  EXPECT_EQ(Row(12), "                    2) Decimal Degrees");
  EXPECT_EQ(Row(14), "                       Select 1 or 2:");
  EXPECT_EQ(Intensity(14), "                       ...... ^ .. ^.");
  EXPECT_EQ(Intensity(11), "                    ^. .......................");
  ResetCalcState();
  ResetConsole();
  keys.Type("q1");
  ASSERT_FALSE(Run(RunProgram));
  EXPECT_EQ(Row(6), "Enter your latitude in DD:MM:SS format:");
  EXPECT_EQ(Row(24), "");            // no Esc hint: the location cannot be skipped
  EXPECT_FALSE(StoredFileExists());  // an interrupted first run leaves no file
}

TEST_F(StoredLocation, FirstRunInDegreesMinutesSecondsEndsWithTheBoxThenTheMenu) {
  keys.Type("q1");
  keys.Type("41\r42\r50\r");   // 41:42:50 N
  keys.Type("072\r43\r37\r");  // 072:43:37 W
  ASSERT_FALSE(Run(RunProgram));
  EXPECT_EQ(Row(9), "                         Latitude = 41:42:50 North");
  EXPECT_EQ(Row(10), "                         Longitude = 072:43:37 West");
  EXPECT_EQ(Row(11), "                         Grid Square = FN31pr");

  ResetConsole();
  ResetCalcState();
  std::filesystem::remove(directory() + "/DB.DAT");
  keys.Type("q1").Type("41\r42\r50\r072\r43\r37\r").Type("k");
  ASSERT_FALSE(Run(RunProgram));  // the box of the new square, drawn around its centre
  EXPECT_NE(Row(6).find("Grid Square FN31pr"), std::string::npos);
  EXPECT_NE(Row(10).find("41:43:45 North"), std::string::npos);

  ResetConsole();
  ResetCalcState();
  std::filesystem::remove(directory() + "/DB.DAT");
  keys.Type("q1").Type("41\r42\r50\r072\r43\r37\r").Type("k").Type("k");
  ASSERT_FALSE(Run(RunProgram));
  EXPECT_EQ(Row(14), "     7) Change Lat/Long Format (it is now set for Deg/Min/Sec)");
  EXPECT_EQ(ReadStoredFile().substr(50), "FN31PR\r\n");
}

TEST_F(StoredLocation, OptionEightShowsTheStoredLocationAndAnsweredNoLeavesItAlone) {
  WriteStoredFile(kFn31prFile);
  CalcState.Choice = '8';
  keys.Type("?\x1b");  // not an answer, without a sound
  ASSERT_FALSE(Run(ReviewStoredLocation));
  EXPECT_EQ(Row(8), "                     Your coordinates are set for:");
  EXPECT_EQ(Row(10), "                        Latitude = 41.7140N");
  EXPECT_EQ(Row(11), "                        Longitude = 72.7270W");
  EXPECT_EQ(Row(12), "                        Grid Square = FN31pr");
  EXPECT_EQ(Cursor(), (std::pair{54, 14}));
  EXPECT_EQ(Beeps(), 0);
  ResetConsole();
  keys.Type("n");
  ASSERT_FALSE(Run(ReviewStoredLocation));
  EXPECT_NE(Row(6).find("Grid Square FN31pr"), std::string::npos);  // the box follows
  EXPECT_EQ(ReadStoredFile(), kFn31prFile);
}

TEST_F(StoredLocation, OptionEightHemispheresOfZeroAndDegreesMinutesSeconds) {
  WriteStoredFile(" 0.00000000000000E+0000\r\n 0.00000000000000E+0000\r\nJJ00AA\r\n");
  CalcState.Choice = '8';
  keys.Type("?");
  ASSERT_FALSE(Run(ReviewStoredLocation));
  EXPECT_EQ(Row(10), "                        Latitude = 0.0000N");
  EXPECT_EQ(Row(11), "                        Longitude = 0.0000E");
  EXPECT_EQ(Row(14), "                   Do you want to change this? (Y/N)");
  ResetConsole();
  CalcState.UseDms = true;
  keys.Type("?");
  ASSERT_FALSE(Run(ReviewStoredLocation));
  EXPECT_EQ(Row(10), "                        Latitude = 00:00:00 North");
  EXPECT_EQ(Row(11), "                        Longitude = 000:00:00 East");
}

TEST_F(StoredLocation, OptionEightReplacedOrAbandoned) {
  WriteStoredFile(kFn31prFile);
  CalcState.Choice = '8';
  keys.Type("y").Type("48.1234\r-11.5678\r");
  ASSERT_FALSE(Run(ReviewStoredLocation));
  EXPECT_EQ(Row(9), "                         Latitude = 48.1234 N");
  EXPECT_EQ(Row(10), "                         Longitude = 11.5678 E");
  EXPECT_EQ(Row(11), "                         Grid Square = JN58sc");
  EXPECT_EQ(ReadStoredFile(), " 4.81234000000000E+0001\r\n-1.15678000000000E+0001\r\nJN58SC\r\n");

  // Abandoned at the longitude: the file is untouched and the previous location is read back.
  WriteStoredFile(kFn31prFile);
  ResetConsole();
  keys.Type("Y").Type("10\r").Type("\x1b").Type("k");
  ASSERT_FALSE(Run(ReviewStoredLocation));
  EXPECT_EQ(ReadStoredFile(), kFn31prFile);
  EXPECT_NE(Row(6).find("Grid Square FN31pr"), std::string::npos);
  EXPECT_NE(ScreenText().find("41.729167 North"), std::string::npos);
}

TEST_F(StoredLocation, OptionEightAbandonedAtTheLatitudeReadsBackThePreviousLocation) {
  WriteStoredFile(kFn31prFile);
  CalcState.Choice = '8';
  keys.Type("Y").Type("4\x1b");
  ASSERT_FALSE(Run(ReviewStoredLocation));
  EXPECT_EQ(Row(9), "                         Latitude = 41.7140 N");
  EXPECT_EQ(Row(10), "                         Longitude = 72.7270 W");
  EXPECT_EQ(ReadStoredFile(), kFn31prFile);
}

TEST_F(StoredLocation, OptionEightManyTimesKeepsNoFileOpen) {
  WriteStoredFile(kFn31prFile);
  const auto open_descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
  };
  const auto before = open_descriptors();
  for (int i = 0; i < 300; ++i) {
    ResetConsole();
    keys.Type("N").Type(" ");
    CalcState.Choice = '8';
    ASSERT_TRUE(Run(ReviewStoredLocation));
  }
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(CalcState.StoreFile, nullptr);
}

TEST_F(StoredLocation, ControlCharactersInTheGridLineStayCellBytes) {
  WriteStoredFile(" 1\r\n 1\r\n\a\b\n\x1b[2J\r\n");
  CalcState.Choice = '8';
  keys.Type("?");
  ASSERT_FALSE(Run(ReviewStoredLocation));
  EXPECT_EQ(Row(12), "                        Grid Square = \a\b\n\x1b{R");  // the terminal shows glyphs
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(StoredLocation, FileFaultsEndWithTheirStatus) {
  CalcState.Choice = '8';
  EXPECT_EQ(StatusInChild([] { ReviewStoredLocation(); }), 2);  // missing
  WriteStoredFile("North\r\n");
  EXPECT_EQ(StatusInChild([] { ReviewStoredLocation(); }), 106);  // not a number
  WriteStoredFile(" 4e400\r\n");
  EXPECT_EQ(StatusInChild([] { ReviewStoredLocation(); }), 106);  // beyond a double
  WriteStoredFile(kFn31prFile);
  chmod((directory() + "/DB.DAT").c_str(), 0);
  EXPECT_EQ(StatusInChild([] { ReviewStoredLocation(); }, true), 5);  // unreadable
}

TEST_F(StoredLocation, AFileThatCannotBeWrittenEndsTheProgramAndTheOldOneSurvives) {
  WriteStoredFile(kFn31prFile);
  const auto write_new = [] { WriteStoredLocation(-33.5, -151.25, "QF56PM"); };
  chmod((directory() + "/DB.DAT").c_str(), 0444);
  EXPECT_EQ(StatusInChild(write_new, true), 5);  // read-only file
  chmod((directory() + "/DB.DAT").c_str(), 0644);
  chmod(directory().c_str(), 0555);
  EXPECT_EQ(StatusInChild(write_new, true), 5);  // read-only directory
  chmod(directory().c_str(), 0755);
  EXPECT_EQ(StatusInChild(write_new, false, 40), 101);  // the disk fills up part-way
  EXPECT_EQ(ReadStoredFile(), kFn31prFile);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"DB.DAT"});
  EXPECT_EQ(StatusInChild(write_new), 0);
  EXPECT_EQ(ReadStoredFile(), "-3.35000000000000E+0001\r\n-1.51250000000000E+0002\r\nQF56PM\r\n");
}

TEST_F(StoredLocation, AReplacedFileKeepsItsPermissions) {
  WriteStoredFile(kFn31prFile);
  chmod((directory() + "/DB.DAT").c_str(), 0600);
  WriteStoredLocation(1, 2, "JJ00AA");
  struct stat info {};
  ASSERT_EQ(stat((directory() + "/DB.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace

namespace {

// A hand-made file may hold any grid line. Option 1 uses a square shorter than four characters as
// it stands; missing characters count as the first of their kind, and characters outside the grid
// alphabet are used unchecked. Nothing reads past the text, and the report stays finite.
TEST_F(StoredLocation, OddStoredSquaresInOptionOneNeverReadPastTheTextOrCrash) {
  for (const char* grid : {"FN", "", "F", "FN3", "zz~~", "\x01\x02\x03\x04\x05\x06"}) {
    ResetConsole();
    ResetCalcState();
    WriteStoredFile(std::string(" 1\r\n 2\r\n") + grid + "\r\n");
    CalcState.Choice = '1';
    keys.Type("4").Type("IO91\r");
    ASSERT_FALSE(Run(DistanceFromYourGrid)) << grid;
    const std::string screen = ScreenText();
    EXPECT_TRUE(screen.find("Distance = ") != std::string::npos ||
                screen.find("Cannot compute") != std::string::npos ||
                screen.find("The distance is zero!") != std::string::npos)
        << grid << "\n"
        << screen;
    EXPECT_EQ(screen.find("nan"), std::string::npos) << grid;
    EXPECT_EQ(screen.find("inf"), std::string::npos) << grid;
  }
  ResetConsole();
  ResetCalcState();
  WriteStoredFile(" 1\r\n 2\r\nFN\r\n");
  CalcState.Choice = '1';
  keys.Type("4").Type("FN00\r");
  ASSERT_FALSE(Run(DistanceFromYourGrid));
  EXPECT_EQ(CalcState.GridA, "FN");
  EXPECT_EQ(Row(7), "                         From FN to FN00:");
}

}  // namespace
