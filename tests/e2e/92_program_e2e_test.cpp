// The whole program in a real terminal from a fresh directory: the first run, every option, and the
// faults of DB.DAT with their exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e/terminal_session.h"
#include "tests/fixtures.h"

namespace {

// Types text and Enter, one key at a time as a person would.
void Enter(TmuxSession& session, const std::string& text) {
  // An empty text sends Enter alone.
  if (!text.empty()) session.SendText(text);
  session.SendKeys("Enter");
}

// The text is looked for again in the capture that comes back, so a wait that ends without it is
// recorded as a failure with the whole screen printed. The check does not stop the test: the
// caller goes on with whatever screen it got.
Capture Expect(TmuxSession& session, const std::string& text) {
  const Capture screen = session.WaitForText(text);
  EXPECT_TRUE(Has(screen, text)) << "waiting for: " << text << "\n" << screen.Text();
  return screen;
}

TEST(ProgramEndToEnd, FirstRunFromAFreshDirectoryCreatesDbDatAndReachesTheMenu) {
  SessionOptions options;
  options.have_db = false;
  TmuxSession session(options);
  Expect(session, "Your grid square needs to be calculated to continue.");
  session.SendText("q");
  Expect(session, "Select 1 or 2:");
  session.SendText("2");
  const Capture latitude = Expect(session, "(- for South):");
  EXPECT_EQ(latitude.Row(24), "");  // no Esc hint on the first run
  Enter(session, "41.714");
  // West is positive at this prompt, so 72.727 typed without a sign is stored as 72.7270 W.
  Expect(session, "(- for East):");
  Enter(session, "72.727");
  const Capture stored = Expect(session, "Your coordinates are now set for:");
  EXPECT_EQ(stored.Row(9), "                         Latitude = 41.7140 N");
  EXPECT_EQ(stored.Row(10), "                         Longitude = 72.7270 W");
  // The square follows from the coordinates. Longitude: 180 - 72.727 = 107.273, which is 5 fields
  // of 20 degrees (F), 3 squares of 2 (3) and 15 twelfths of a degree (p). Latitude: 90 + 41.714 =
  // 131.714, which is 13 fields of 10 (N), 1 whole degree (1) and 17 twenty-fourths (r).
  EXPECT_EQ(stored.Row(11), "                         Grid Square = FN31pr");
  EXPECT_EQ(session.ReadFile("DB.DAT"), kFn31prFile);
  session.SendText("k");
  const Capture box = Expect(session, "Grid Square FN31pr");
  // The edges are those of the subsquare, not the typed point: r spans 41 + 17/24 = 41.708333 to
  // 41 + 18/24 = 41.75, and p is 1/12 degree wide.
  EXPECT_EQ(box.Row(5), "                   ┌────────────────────────────────┐ <── 41.750000 N");
  EXPECT_EQ(box.Row(14), "                   └────────────────────────────────┘ <── 41.708333 N");
  EXPECT_EQ(box.Row(16), "               72.750000 W                      72.666667 W");
  session.SendText("k");
  Expect(session, "Select an Option");
  session.SendText("x");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(session.ModesRestored());
}

TEST(ProgramEndToEnd, EveryOptionFromTheMenu) {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  TmuxSession session(options);
  // Any report is left with a key that is no option. Waiting for the menu before the next digit
  // keeps that digit from being taken while the report is still up.
  const auto back_to_menu = [&] {
    session.SendText("k");
    Expect(session, "Select an Option");
  };
  Expect(session, "Select an Option");

  session.SendText("1");
  Expect(session, "4-character or 6-character grid?");
  session.SendText("6");
  Expect(session, "From FN31pr to: (Enter a 4-character or 6-character grid square):");
  // Typed in lower case, the square must come back as IO91 in the report.
  Enter(session, "io91");
  Capture report = Expect(session, "From FN31pr to IO91:");
  EXPECT_EQ(report.Row(9), "               Distance = 5372.683 km (3338.431 miles)");
  EXPECT_EQ(report.Row(10), "              Bearing from FN31pr to IO91 = 52.50 degrees");
  back_to_menu();

  session.SendText("2");
  // This starting point is not typed: it comes from the coordinates in DB.DAT.
  Expect(session, "From 41.7140N, 72.7270W to:");
  Enter(session, "51.5");
  // The second number is sent without waiting for its prompt; the wait for the report covers both
  // entries.
  Enter(session, "0.125");
  report = Expect(session, "Distance =");
  EXPECT_EQ(report.Row(6), "                    QTH #1 = 41.7140 N, 72.7270 W");
  EXPECT_EQ(report.Row(7), "                    QTH #2 = 51.5000 N, 0.1250 W");
  back_to_menu();

  session.SendText("3");
  Expect(session, "for QTH #1:");
  Enter(session, "FN31");
  Expect(session, "for QTH #2:");
  Enter(session, "FN32");
  report = Expect(session, "From FN31 to FN32:");
  // The centres are 41.5 N and 42.5 N on the same meridian, so the distance is one degree of
  // latitude, and due north is shown as 360.00, not 0.00.
  EXPECT_EQ(report.Row(9), "               Distance = 111.073 km (69.018 miles)");
  EXPECT_EQ(report.Row(10), "              Bearing from FN31 to FN32 = 360.00 degrees");
  EXPECT_EQ(report.Row(11), "              Bearing from FN32 to FN31 = 180.00 degrees");
  back_to_menu();

  session.SendText("4");
  Expect(session, "Enter QTH #1 latitude");
  Enter(session, "40");
  Enter(session, "75");
  Expect(session, "Enter QTH #2 latitude");
  Enter(session, "51.5");
  Enter(session, "0.125");
  report = Expect(session, "Distance =");
  EXPECT_EQ(report.Row(9), "               Distance = 5701.123 km (3542.514 miles)");
  EXPECT_EQ(report.Row(10), "            Bearing from QTH #1 to QTH #2 = 50.55 degrees");
  EXPECT_EQ(report.Row(11), "            Bearing from QTH #2 to QTH #1 = 288.28 degrees");
  back_to_menu();

  session.SendText("5");
  Expect(session, "Enter latitude");
  Enter(session, "48.1234");
  // A negative longitude is east: 180 + 11.5678 = 191.5678 gives J, 5 and s, and 90 + 48.1234 =
  // 138.1234 gives N, 8 and c.
  Enter(session, "-11.5678");
  Expect(session, "Grid Square JN58sc");
  back_to_menu();

  session.SendText("6");
  Expect(session, "grid square:");
  Enter(session, "FN31pr");
  const Capture box = Expect(session, "Grid Square FN31pr");
  // The middle of the subsquare: 41.708333 plus half of 1/24 degree.
  EXPECT_EQ(box.Row(10), "                   │         41.729167 North        │");
  back_to_menu();

  session.SendText("8");
  Expect(session, "Do you want to change this? (Y/N)");
  session.SendText("n");
  Expect(session, "Grid Square FN31pr");
  back_to_menu();

  session.SendText("X");
  EXPECT_EQ(session.WaitForExit(), 0);
  // None of the options used above may alter the file, nor may option 8 when answered with n.
  EXPECT_EQ(session.ReadFile("DB.DAT"), kFn31prFile);
}

// Typed as a user would, a pair just short of the antipodes reaches the report with the exact
// geodesic's numbers; the formula had it 342 km short with its bearings turned round.
TEST(ProgramEndToEnd, ANearlyAntipodalPairTypedInOption4IsReportedByTheExactGeodesic) {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  TmuxSession session(options);
  Expect(session, "Select an Option");
  session.SendText("4");
  Expect(session, "Enter QTH #1 latitude");
  Enter(session, "0");
  Enter(session, "0");
  Expect(session, "Enter QTH #2 latitude");
  Enter(session, "0.01");
  Enter(session, "179.99");
  const Capture report = Expect(session, "Distance =");
  // Zero has no hemisphere letter; for the latitude a blank keeps its place before the comma.
  EXPECT_EQ(report.Row(6), "                    QTH #1 = 0.0000  , 0.0000");
  EXPECT_EQ(report.Row(7), "                    QTH #2 = 0.0100 N, 179.9900 W");
  // The exact antipode of QTH #1 is 0, 180, only 0.01 degrees away each way. The earth is
  // flattened at the poles, so the shortest path passes close to the north pole and both bearings
  // are nearly due north.
  EXPECT_EQ(report.Row(9), "               Distance = 20002.817 km (12429.174 miles)");
  EXPECT_EQ(report.Row(10), "            Bearing from QTH #1 to QTH #2 = 359.07 degrees");
  EXPECT_EQ(report.Row(11), "            Bearing from QTH #2 to QTH #1 = 0.93 degrees");
  session.SendText("k");
  Expect(session, "Select an Option");
  session.SendText("x");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(ProgramEndToEnd, EscAbandonsAnEntryAndReturnsToTheMenu) {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  TmuxSession session(options);
  Expect(session, "Select an Option");
  session.SendText("4");
  const Capture latitude = Expect(session, "Press <Esc> to Abort");
  // The row marks the brightness of each cell: the ^ stand under <Esc>, which differs from the
  // words around it.
  EXPECT_EQ(latitude.intensity[23], "                             ..... ^^^^^ .. .....");
  session.SendKeys("Escape");
  Expect(session, "Select an Option");
  // The menu is back before the escape wait is over, so seeing it is not enough: an x sent too
  // soon would join the Esc as Alt+X.
  std::this_thread::sleep_for(kPastEscapeWait);
  session.SendText("x");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// The status is checked twice: as the exit status and as the number in the message.
struct Fault {
  const char* name;
  const char* db_dat;  // nullptr: none
  const char* keys;    // typed at the menu
  int status;
};

TEST(ProgramEndToEnd, FaultsOfDbDatEndWithTheirStatusAndAVisibleMessage) {
  // Each of these files still lets the menu appear; the fault ends the program only after the keys
  // choose an option. 1e999 is well formed but above the largest double, about 1.8e308.
  const Fault faults[] = {
      {"not a number", "North\r\n", "8", 106},
      {"beyond a double", " 1e999\r\n 1\r\nFN31PR\r\n", "1", 106},
      {"second number bad", " 41.7\r\n7x\r\nFN31PR\r\n", "2", 106},
      // A grid line that is no square is a malformed file: its bytes never reach the screen.
      {"control bytes for a square", " 1\r\n 2\r\n\a\b\x1b[2J\r\n", "8", 106},
      {"a square off the grid", " 1\r\n 2\r\nZZ99ZZ\r\n", "14IO91\r", 106},
      {"shortened", " 41.7\r\n", "2", 106},
  };
  for (const Fault& fault : faults) {
    SessionOptions options;
    options.db_dat = fault.db_dat;
    TmuxSession session(options);
    Expect(session, "Select an Option");
    session.SendText(fault.keys);
    EXPECT_EQ(session.WaitForExit(), fault.status) << fault.name;
    EXPECT_TRUE(session.ModesRestored()) << fault.name;
    char message[32];
    // Three digits with leading zeros; what follows "at " is not compared.
    std::snprintf(message, sizeof message, "Runtime error %03d at ", fault.status);
    EXPECT_TRUE(Has(session.Screen(), message)) << fault.name << "\n" << session.Screen().Text();
  }
}

TEST(ProgramEndToEnd, DbDatRemovedWhileRunningEndsWithFileNotFound) {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  TmuxSession session(options);
  Expect(session, "Select an Option");
  // Removed only once the menu is up, so that the start found the file and the option meets its
  // absence.
  std::remove((session.directory() + "/DB.DAT").c_str());
  session.SendText("1");
  EXPECT_EQ(session.WaitForExit(), 2);
  EXPECT_TRUE(Has(session.Screen(), "Runtime error 002 at "));
}

// A directory the user may not write (a shared station directory) holding the user's own DB.DAT:
// no new file can be made beside it, so the file is rewritten in place.
TEST(ProgramEndToEnd, AnUnwritableDirectoryRewritesTheUsersOwnFileInPlace) {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  // Root would pass over the permission bits, and the directory would not be unwritable at all.
  options.as_plain_user = true;
  TmuxSession session(options);
  Expect(session, "Select an Option");
  chmod(session.directory().c_str(), 0555);
  session.SendText("8");
  Expect(session, "(Y/N)");
  session.SendText("Y");
  Expect(session, "Enter your latitude");
  Enter(session, "10");
  Enter(session, "20");
  Expect(session, "Latitude = 10.0000 N");
  // Write permission is given back so that the directory's entries can be removed again.
  chmod(session.directory().c_str(), 0755);
  // Two lines of 23 characters, each with CR LF, make 50 bytes: the new latitude and longitude.
  // The grid line after them is not compared.
  EXPECT_EQ(session.ReadFile("DB.DAT").substr(0, 50),
            " 1.00000000000000E+0001\r\n 2.00000000000000E+0001\r\n");
}

TEST(ProgramEndToEnd, AnUnreadableDbDatAtStartIsAFirstRunThatCannotReplaceIt) {
  SessionOptions options;
  options.db_dat = kFn31prFile;
  // With no permission bits a plain user cannot read the file, and the program asks for
  // coordinates instead of showing the menu.
  options.db_mode = 0;
  options.as_plain_user = true;
  TmuxSession session(options);
  Expect(session, "Your grid square needs to be calculated to continue.");
  session.SendText("q");
  Expect(session, "Select 1 or 2:");
  session.SendText("2");
  Expect(session, "(- for South):");
  Enter(session, "1");
  Enter(session, "2");
  EXPECT_EQ(session.WaitForExit(), 5);
  // The mode is opened up so that the test itself can read the file and see that its old bytes are
  // still there.
  chmod((session.directory() + "/DB.DAT").c_str(), 0644);
  EXPECT_EQ(session.ReadFile("DB.DAT"), kFn31prFile);
}

}  // namespace
