// The stored location file DB.DAT, the first run and option 8.
#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/stored_file.h"
#include "screens/flows.h"
#include "screens/main_menu.h"
#include "screens/stored_location.h"
#include "tests/fixtures.h"
#include "tests/screen_harness.h"

namespace {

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
  WriteStoredFile(" 1\r\n 2\r\nFN31\r\n");
  ReadStoredLocation(lat, lon, grid);
  EXPECT_EQ(grid, "FN31");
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
  keys.RecordStages();
  keys.Type("q1");
  ASSERT_FALSE(Run(RunProgram));
  const Screen& notice = keys.StageAfter(0).screen;
  EXPECT_EQ(ScreenText(notice),
            "\n\n\n\n\n\n\n\n          Your grid square needs to be calculated to continue.\n\n\n\n"
            "                      Press any key to continue...");
  const Screen& format = keys.StageAfter(1).screen;
  EXPECT_EQ(Row(format, 9), "      Select the format in which to enter your latitude & longitude:");
  EXPECT_EQ(Row(format, 11), "                    1) Degrees/Minutes/Seconds");
  EXPECT_EQ(Row(format, 12), "                    2) Decimal Degrees");
  EXPECT_EQ(Row(format, 14), "                       Select 1 or 2:");
  EXPECT_EQ(Intensity(format, 14), "                       ...... ^ .. ^.");
  EXPECT_EQ(Intensity(format, 11), "                    ^. .......................");
  EXPECT_EQ(Row(6), "Enter your latitude in DD:MM:SS format:");
  EXPECT_EQ(Row(24), "");            // no Esc hint: the location cannot be skipped
  EXPECT_FALSE(StoredFileExists());  // an interrupted first run leaves no file
}

TEST_F(StoredLocation, FirstRunInDegreesMinutesSecondsEndsWithTheBoxThenTheMenu) {
  const std::string entry =
      "q1"
      "41\r42\r50\r"    // 41:42:50 N
      "072\r43\r37\r";  // 072:43:37 W
  keys.RecordStages();
  keys.Type(entry).Type("kk");
  ASSERT_FALSE(Run(RunProgram));
  const Screen& set = keys.StageAfter(entry.size()).screen;
  EXPECT_EQ(Row(set, 9), "                         Latitude = 41:42:50 North");
  EXPECT_EQ(Row(set, 10), "                         Longitude = 072:43:37 West");
  EXPECT_EQ(Row(set, 11), "                         Grid Square = FN31pr");

  const Screen& box = keys.StageAfter(entry.size() + 1).screen;  // the new square, around its centre
  EXPECT_NE(Row(box, 6).find("Grid Square FN31pr"), std::string::npos);
  EXPECT_NE(Row(box, 10).find("41:43:45 North"), std::string::npos);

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
  const auto write_new = [] { WriteStoredLocation(-33.5, -151.25, "QF56PM"); };
  chmod(directory().c_str(), 0555);
  EXPECT_EQ(StatusInChild(write_new, true), 5);  // a new file in a read-only directory
  EXPECT_FALSE(StoredFileExists());
  chmod(directory().c_str(), 0755);
  WriteStoredFile(kFn31prFile);
  chmod((directory() + "/DB.DAT").c_str(), 0444);
  EXPECT_EQ(StatusInChild(write_new, true), 5);  // read-only file
  chmod((directory() + "/DB.DAT").c_str(), 0644);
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

// As an editor leaves a file: LF line ends, the square as the screens show it, numbers off the globe.
TEST(StoredFileParse, HandEditedFiles) {
  const struct {
    const char* name;
    std::string bytes;
    int status;
    int failed_line;
    double lat;
    double lon;
    const char* grid;
  } cases[] = {
      {"written here", kFn31prFile, 0, 0, 41.714, 72.727, "FN31PR"},
      {"LF line ends", " 4.17140000000000E+0001\n 7.27270000000000E+0001\nFN31PR\n", 0, 0, 41.714, 72.727,
       "FN31PR"},
      {"CR line ends", "41.714\r72.727\rFN31PR", 0, 0, 41.714, 72.727, "FN31PR"},
      {"square in display form", "41.714\n72.727\nFN31pr\n", 0, 0, 41.714, 72.727, "FN31PR"},
      {"empty: no stored location", "", 2, 0, 0, 0, ""},
      {"a 4-character square", "41.5\n73\nFN31\n", 0, 0, 41.5, 73, "FN31"},
      {"a number of 70 characters, leading zeros",
       "0000000000000000000000000000000000000000000000000000000000000000041.5\n-1\nJN00AA\n", 0, 0, 41.5, -1,
       "JN00AA"},
      // What a crash, an editor or a stray write can leave: no location, a malformed file.
      {"shortened after the latitude", " 1\n", 106, 2, 1, 0, ""},
      {"shortened after the longitude", " 1\n 2\n", 106, 3, 1, 2, ""},
      {"one line end", "\r\n", 106, 1, 0, 0, ""},
      {"zero-filled", std::string(58, '\0'), 106, 1, 0, 0, ""},
      {"a square off the grid", "1\n2\nZZ99ZZ\n", 106, 3, 1, 2, ""},
      {"a field only", "1\n2\nFN\n", 106, 3, 1, 2, ""},
      {"five characters", "1\n2\nFN31P\n", 106, 3, 1, 2, ""},
      {"control bytes", "1\n2\n\a\b\t\x1b[2J\n", 106, 3, 1, 2, ""},
      {"the poles and the date line", "-90\n-180\nAA00AA\n", 0, 0, -90, -180, "AA00AA"},
      {"latitude 95", "95\n72\nFN31PR\n", 106, 1, 0, 0, ""},
      {"latitude 1E+0035", " 1.00000000000000E+0035\r\n 1\r\nFN31PR\r\n", 106, 1, 0, 0, ""},
      {"longitude 180.5", "41\n-180.5\nFN31PR\n", 106, 2, 41, 0, ""},
      {"longitude not a number", "41\nWest\nFN31PR\n", 106, 2, 41, 0, ""},
  };
  for (const auto& c : cases) {
    const StoredLocationRecord record = ParseStoredLocation(c.bytes);
    EXPECT_EQ(record.status, c.status) << c.name;
    EXPECT_EQ(record.failed_line, c.failed_line) << c.name;
    EXPECT_EQ(record.lat, c.lat) << c.name;
    if (c.failed_line != 2) {
      EXPECT_EQ(record.lon, c.lon) << c.name;
    }
    EXPECT_EQ(record.grid, c.grid) << c.name;
  }
}

TEST_F(StoredLocation, AHandEditedFileInOptionEightShowsItsOwnSquare) {
  WriteStoredFile("41.714\n72.727\nFN31pr\n");
  CalcState.Choice = '8';
  keys.Type("n");
  ASSERT_FALSE(Run(ReviewStoredLocation));
  EXPECT_NE(Row(6).find("Grid Square FN31pr"), std::string::npos) << ScreenText();
  EXPECT_NE(ScreenText().find("41.729167 North"), std::string::npos) << ScreenText();
  EXPECT_NE(ScreenText().find("72.708333 West"), std::string::npos) << ScreenText();
  ResetConsole();
  WriteStoredFile("95\n72.727\nFN31PR\n");
  EXPECT_EQ(StatusInChild([] { ReviewStoredLocation(); }), 106);
}

// What is not a regular file with content is no stored location at start-up (the first run
// follows, without blocking), is refused by every later read, and is never replaced by a save.
TEST_F(StoredLocation, OddThingsNamedDbDat) {
  const std::string path = directory() + "/DB.DAT";
  const auto write_new = [] { WriteStoredLocation(1, 2, "JJ00AA"); };
  const struct {
    const char* name;
    std::function<void()> make;
    int save_status;  // a save over it
  } cases[] = {
      {"empty file", [&] { WriteStoredFile(""); }, 0},
      {"directory", [&] { mkdir(path.c_str(), 0755); }, 5},
      {"FIFO", [&] { mkfifo(path.c_str(), 0644); }, 5},
      {"link to /dev/zero", [&] { symlink("/dev/zero", path.c_str()); }, 5},
      {"dangling link", [&] { symlink("gone/DB.DAT", path.c_str()); }, 2},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(path);
    c.make();
    EXPECT_FALSE(StoredFileOpens("DB.DAT")) << c.name;
    std::string bytes;
    EXPECT_NE(LoadStoredLocation("DB.DAT").status, 0) << c.name;
    ResetCalcState();
    ResetConsole();
    ASSERT_FALSE(Run(RunProgram)) << c.name;
    EXPECT_EQ(Row(9), "          Your grid square needs to be calculated to continue.") << c.name;
    EXPECT_EQ(StatusInChild(write_new), c.save_status) << c.name;
    if (c.save_status != 0) {
      EXPECT_FALSE(std::filesystem::is_regular_file(path)) << c.name;
    }
  }
  EXPECT_TRUE(std::filesystem::exists("/dev/zero") && !std::filesystem::is_regular_file("/dev/zero"));
}

// A device behind DB.DAT (a link to /dev/ptmx, a tape, a modem) is never opened, not even to learn
// what it is: opening some devices acts. A node of /dev/null's device stands in for them, watched
// for opens.
TEST_F(StoredLocation, ADeviceBehindTheNameIsNeverOpened) {
  ASSERT_EQ(geteuid(), 0u) << "making a device node needs root";
  const std::string device = directory() + "/device";
  ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(symlink("device", (directory() + "/DB.DAT").c_str()), 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, device.c_str(), IN_OPEN), 0);
  const auto opens = [&] {
    int count = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t length; (length = read(watch, events, sizeof events)) > 0;) {
      for (char* at = events; at < events + length;
           at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
        ++count;
    }
    return count;
  };
  const struct {
    const char* name;
    std::function<int()> use;
  } uses[] = {
      {"the start-up test", [] { return StoredFileOpens("DB.DAT") ? 0 : 5; }},
      {"a read", [] { return LoadStoredLocation("DB.DAT").status; }},
      {"a save", [] { return SaveStoredFile("DB.DAT", kFn31prFile); }},
  };
  for (const auto& use : uses) {
    EXPECT_EQ(use.use(), 5) << use.name;
    EXPECT_EQ(opens(), 0) << use.name;
  }
  // The watch itself sees an open.
  close(open(device.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(opens(), 1);
  close(watch);
}

// Reading stops at a bound whatever the file's size: a file of nearly 4 GiB (sparse, so it costs no
// disk) is a malformed file at once.
TEST_F(StoredLocation, ReadingIsBounded) {
  const std::string path = directory() + "/DB.DAT";
  const std::string fits = std::string(kFn31prFile) + std::string(kStoredFileLimit - 58, ' ');
  ASSERT_EQ(fits.size(), kStoredFileLimit);
  WriteStoredFile(fits);
  EXPECT_EQ(LoadStoredLocation("DB.DAT").grid, "FN31PR");
  WriteStoredFile(fits + " ");
  EXPECT_EQ(LoadStoredLocation("DB.DAT").status, 106);
  WriteStoredFile(kFn31prFile);
  ASSERT_EQ(truncate(path.c_str(), 4'000'000'000LL), 0);
  EXPECT_TRUE(StoredFileOpens("DB.DAT"));  // start-up goes to the menu; every read refuses it
  EXPECT_EQ(LoadStoredLocation("DB.DAT").status, 106);
  CalcState.Choice = '8';
  EXPECT_EQ(StatusInChild([] { ReviewStoredLocation(); }), 106);
}

// Two copies of the program saving in one directory at the same moment: each save completes, the
// file is always one whole location, and no temporary file is left. (With one shared temporary
// name, one save removed the other's half-written file and the other then failed.)
TEST_F(StoredLocation, SavesRacingInOneDirectoryEachCompleteAndKeepTheFileWhole) {
  const std::string first = StoredLocationText(41.714, 72.727, "FN31PR");
  const std::string second = StoredLocationText(-33.5, -151.25, "QF56PM");
  WriteStoredFile(first);
  std::fflush(nullptr);
  std::vector<pid_t> savers;
  for (int saver = 0; saver < 2; ++saver) {
    const pid_t child = fork();
    if (child == 0) {
      for (int i = 0; i < 400; ++i) {
        const int status = saver == 0 ? SaveStoredFile("DB.DAT", first) : SaveStoredFile("DB.DAT", second);
        if (status != 0) _exit(status);
      }
      _exit(0);
    }
    savers.push_back(child);
  }
  // Read all the while, as another copy's option 1 would.
  int reads = 0, torn = 0;
  std::vector<int> statuses;
  while (statuses.size() < savers.size()) {
    std::string bytes;
    if (ReadStoredFileBytes("DB.DAT", bytes) != 0 || (bytes != first && bytes != second)) ++torn;
    ++reads;
    int status = 0;
    if (waitpid(-1, &status, WNOHANG) > 0) statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  const std::string last = ReadStoredFile();
  EXPECT_TRUE(last == first || last == second);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"DB.DAT"});
}

TEST_F(StoredLocation, AStaleTemporaryFileOfAKilledSaveBlocksNothing) {
  WriteStoredFile(kFn31prFile);
  std::ofstream(directory() + "/DB.DAT.tmp") << "half";
  std::ofstream(directory() + "/DB.DAT.Ab3dE9") << "half";
  EXPECT_EQ(StatusInChild([] { WriteStoredLocation(1, 2, "JJ00AA"); }), 0);
  EXPECT_EQ(ReadStoredFile(), StoredLocationText(1, 2, "JJ00AA"));
  EXPECT_EQ(DirectoryEntries().size(), 3u);  // another save's file is never removed
}

// Runs a routine in a child as the unprivileged user 65534, with the directory and files exactly
// as the test left them; returns its status.
int AsPlainUser(const std::function<int()>& routine) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(120);
    _exit(routine());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

// A shared station directory owned by root, holding the user's own DB.DAT: the file is rewritten in
// place. A file whose owner the user cannot give a new file is rewritten in place too.
TEST_F(StoredLocation, AFileThatCannotBeReplacedIsRewrittenInPlace) {
  ASSERT_EQ(geteuid(), 0u) << "the permission cases need root to set them up";
  const std::string path = directory() + "/DB.DAT";
  const std::string next = StoredLocationText(-33.5, -151.25, "QF56PM");
  const std::string old = std::string(kFn31prFile) + "a longer old file than the new one\r\n";
  const struct {
    const char* name;
    uid_t directory_owner;
    uid_t file_owner;
    gid_t file_group;
    mode_t file_mode;
    int status;
  } cases[] = {
      {"root's directory, the user's file", 0, 65534, 65534, 0644, 0},
      {"the user's directory, root's group-writable file", 65534, 0, 65534, 0664, 0},
      {"root's directory, the user's read-only file", 0, 65534, 65534, 0444, 5},
  };
  for (const auto& c : cases) {
    chown(directory().c_str(), c.directory_owner, c.directory_owner);
    chmod(directory().c_str(), 0755);
    WriteStoredFile(old);
    chown(path.c_str(), c.file_owner, c.file_group);
    chmod(path.c_str(), c.file_mode);
    const ino_t inode = StatOf(path).st_ino;
    EXPECT_EQ(AsPlainUser([&] { return SaveStoredFile("DB.DAT", next); }), c.status) << c.name;
    EXPECT_EQ(ReadStoredFile(), c.status == 0 ? next : old) << c.name;
    EXPECT_EQ(StatOf(path).st_ino, inode) << c.name;
    EXPECT_EQ(StatOf(path).st_uid, c.file_owner) << c.name;
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"DB.DAT"}) << c.name;
  }
}

// Rewritten in place under a file-size limit (as a full disk would stop it): the whole new text is
// known to fit before any old byte changes, so the file is the old one byte for byte and the save
// ends with the disk-write error. (It once held the new latitude's first bytes and the old rest.)
TEST_F(StoredLocation, AnInPlaceRewriteThatCannotFinishLeavesTheOldFile) {
  ASSERT_EQ(geteuid(), 0u);
  const std::string path = directory() + "/DB.DAT";
  const std::string next = StoredLocationText(-33.5, -151.25, "QF56PM");  // 58 bytes
  const std::string longer_old = std::string(kFn31prFile) + "a longer old file than the new one\r\n";
  const struct {
    const char* name;
    std::string old;
    long limit;
    int status;
  } cases[] = {
      {"as long as the new text, limit 5", kFn31prFile, 5, 101},
      {"as long as the new text, limit one byte short", kFn31prFile, 57, 101},
      {"shorter than the new text, limit between", "41.714\n72.727\nFN31PR\n", 30, 101},
      {"longer than the new text, limit 5", longer_old, 5, 101},
      {"longer than the new text, limit just enough", longer_old, 58, 0},
  };
  for (const auto& c : cases) {
    chown(directory().c_str(), 0, 0);
    chmod(directory().c_str(), 0755);
    WriteStoredFile(c.old);
    chown(path.c_str(), 65534, 65534);
    const ino_t inode = StatOf(path).st_ino;
    EXPECT_EQ(AsPlainUser([&] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{static_cast<rlim_t>(c.limit), static_cast<rlim_t>(c.limit)};
                setrlimit(RLIMIT_FSIZE, &limit);
                return SaveStoredFile("DB.DAT", next);
              }),
              c.status)
        << c.name;
    EXPECT_EQ(ReadStoredFile(), c.status == 0 ? next : c.old) << c.name;
    EXPECT_EQ(StatOf(path).st_ino, inode) << c.name;
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"DB.DAT"}) << c.name;
  }
}

// The access ACL of a file as text, or "" without one beyond its mode.
std::string AccessAclText(const std::string& path) {
  const acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return "";
  char* text = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
  const std::string result = text != nullptr ? text : "";
  acl_free(text);
  acl_free(acl);
  return result;
}

// A DB.DAT shared with another user through an ACL: the replacement carries the same ACL, so no one
// gains or loses access (without it, the group's bits became the ACL's mask: rw).
TEST_F(StoredLocation, AReplacedFileKeepsItsAcl) {
  const std::string path = directory() + "/DB.DAT";
  const struct {
    const char* name;
    const char* acl;
  } cases[] = {
      {"a named user may write", "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---"},
      {"a named group may read, the mask narrows the owning group",
       "u::rw-,g::rw-,g:65534:r--,m::r--,o::r--"},
      {"no ACL beyond the mode", "u::rw-,g::r--,o::---"},
  };
  for (const auto& c : cases) {
    WriteStoredFile(kFn31prFile);
    const acl_t acl = acl_from_text(c.acl);
    ASSERT_NE(acl, nullptr) << c.name;
    ASSERT_EQ(acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl), 0) << c.name;
    acl_free(acl);
    const std::string before = AccessAclText(path);
    const mode_t mode_before = StatOf(path).st_mode & 07777;
    const ino_t inode = StatOf(path).st_ino;
    ASSERT_EQ(SaveStoredFile("DB.DAT", StoredLocationText(1, 2, "JJ00AA")), 0) << c.name;
    EXPECT_NE(StatOf(path).st_ino, inode) << c.name << ": replaced, not rewritten";
    EXPECT_EQ(AccessAclText(path), before) << c.name;
    EXPECT_EQ(StatOf(path).st_mode & 07777, mode_before) << c.name;
    EXPECT_EQ(ReadStoredFile(), StoredLocationText(1, 2, "JJ00AA")) << c.name;
  }
}

// Root saving in a user's directory leaves the user's file the user's.
TEST_F(StoredLocation, AReplacedFileKeepsItsOwnerAndGroup) {
  ASSERT_EQ(geteuid(), 0u);
  const std::string path = directory() + "/DB.DAT";
  WriteStoredFile(kFn31prFile);
  chown(path.c_str(), 65534, 65534);
  chmod(path.c_str(), 0640);
  ASSERT_EQ(SaveStoredFile("DB.DAT", StoredLocationText(1, 2, "JJ00AA")), 0);
  const struct stat info = StatOf(path);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  chown(directory().c_str(), 65534, 65534);
  EXPECT_EQ(AsPlainUser([] { return SaveStoredFile("DB.DAT", StoredLocationText(3, 4, "JJ00AA")); }), 0);
  EXPECT_EQ(ReadStoredFile(), StoredLocationText(3, 4, "JJ00AA"));
}

// DB.DAT -> shared/qth.dat: the user's own link is followed and its target replaced (the temporary
// file beside the target); a link someone else planted is never written through.
TEST_F(StoredLocation, ALinkIsFollowedOnlyWhenItIsTheUsersOwn) {
  ASSERT_EQ(geteuid(), 0u);
  const std::string link = directory() + "/DB.DAT";
  const std::string shared = directory() + "/shared";
  mkdir(shared.c_str(), 0755);
  std::ofstream(shared + "/qth.dat", std::ios::binary) << kFn31prFile;
  symlink("shared/qth.dat", link.c_str());
  const std::string next = StoredLocationText(1, 2, "JJ00AA");
  ASSERT_EQ(SaveStoredFile("DB.DAT", next), 0);
  EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
  EXPECT_EQ(std::filesystem::read_symlink(link), "shared/qth.dat");
  EXPECT_EQ(ReadStoredFile(), next);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1);

  // Planted by another user (here 65534), and root runs the program: the target stays as it was.
  std::ofstream(shared + "/qth.dat", std::ios::binary) << kFn31prFile;
  lchown(link.c_str(), 65534, 65534);
  EXPECT_EQ(StatusInChild([] { WriteStoredLocation(1, 2, "JJ00AA"); }), 5);
  EXPECT_EQ(ReadStoredFile(), kFn31prFile);
  EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1);
  EXPECT_EQ(DirectoryEntries().size(), 2u);
}

}  // namespace

namespace {

// A broken file is no location: options 1, 2 and 8 end with the status of a malformed file, never
// "From ZZ99zz to IO91" or "From  to IO91" computed from whatever the line held.
TEST_F(StoredLocation, ABrokenFileEndsEveryUseAsAMalformedFile) {
  const std::string broken[] = {
      " 1\r\n 2\r\nZZ99ZZ\r\n", " 1\r\n 2\r\nFN\r\n",
      " 1\r\n 2\r\nFN31P\r\n",  " 1\r\n 2\r\n\a\b\t\x1b[2J\r\n",
      std::string(58, '\0'),    "\r\n",
      " 1\r\n 2\r\n",
  };
  const struct {
    char choice;
    void (*routine)();
    const char* keys;
  } uses[] = {
      {'1', DistanceFromYourGrid, "4IO91\rq"},
      {'2', DistanceFromYourLatLon, "51.5\r0\rq"},
      {'8', ReviewStoredLocation, "nqq"},
  };
  for (const std::string& bytes : broken) {
    for (const auto& use : uses) {
      ResetConsole();
      ResetCalcState();
      WriteStoredFile(bytes);
      CalcState.Choice = use.choice;
      keys.Type(use.keys);
      EXPECT_EQ(StatusInChild(use.routine), 106) << use.choice << ": " << testing::PrintToString(bytes);
    }
  }
}

}  // namespace
