// rotctld's protocol without a socket: the address, and each answer reader fed its lines one at a
// time, as the client feeds them. A reader must take every good answer whole and no more, and turn
// every bad one into the message the user sees (quoting rotctld's bytes raw; the caller escapes).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rotator/rotctld_protocol.h"

namespace {

// The tests build each reader with this address, and kWho puts "rotctld at " before it, so every
// failure message expected below opens with kWho.
constexpr const char* kPeer = "127.0.0.1:4533";
const std::string kWho = std::string("rotctld at ") + kPeer;

// What a rotctld of hamlib 4 answers to \dump_state, a line an element.
std::vector<std::string> DumpStateLines(const std::string& min_az, const std::string& max_az) {
  // Callers rely on the order: version and model first, min_az third, max_az fourth, and the end
  // marker last. One test keeps only the first four lines, others replace or drop the last.
  return {"1",
          "1",
          "min_az=" + min_az,
          "max_az=" + max_az,
          "min_el=0.000000",
          "max_el=90.000000",
          "south_zero=0",
          "rot_type=AzEl",
          "done"};
}

// Feeds `lines` to `answer` until it is whole or fails; `fed` is how many it took.
AnswerStatus Feed(RotctldAnswer& answer, const std::vector<std::string>& lines, std::string& error,
                  std::size_t& fed) {
  // An empty `lines` would leave the status at kMore and `fed` at 0.
  AnswerStatus status = AnswerStatus::kMore;
  // The status is tested before each line, so nothing is fed after the line that ends or fails the
  // answer. That line is still counted: for the single line "RPRT -1", `fed` ends at 1. A caller
  // can thus compare `fed` with lines.size() to learn whether the deciding line was the last.
  for (fed = 0; fed < lines.size() && status == AnswerStatus::kMore; ++fed)
    status = answer.Line(lines[fed], error);
  return status;
}

// Lets a row of a case table name its reader as a plain value; the reader itself is built afresh
// when the row runs.
enum class Command { kDumpState, kPosition, kSetPosition };

// The P sent in every case below: -2.85 at an elevation of 12.
std::unique_ptr<RotctldAnswer> Answer(Command command) {
  // kSetPosition breaks out to the return at the end, so every path returns a reader. With no
  // default label, a compiler can warn when a new enumerator is not handled.
  switch (command) {
    case Command::kDumpState:
      return std::make_unique<DumpStateAnswer>(kPeer);
    case Command::kPosition:
      return std::make_unique<PositionAnswer>(kPeer);
    case Command::kSetPosition:
      break;
  }
  // These numbers come back in the expected messages as "P -2.85 12.00", so changing them means
  // changing those rows too.
  return std::make_unique<SetPositionAnswer>(kPeer, -2.85, 12.0);
}

// A row passes only if its last line is the one that fails and the message matches to the letter.
// A reader that gives up one line sooner fails the row even when its message is right.
TEST(RotctldProtocol, EveryBadAnswerIsItsMessage) {
  struct Case {
    const char* name;
    Command command;
    std::vector<std::string> lines;  // every line but the last must leave the answer going on
    std::string error;               // the whole message
  };
  // Version, model and 100 unknown keys make 102 lines. The reader must still go on at the 101st
  // and give up at the 102nd, so this count is tied to the reader's own limit and has to change
  // with it.
  std::vector<std::string> endless = {"1", "1"};
  endless.insert(endless.end(), 100, "key=value");
  std::vector<std::string> range_with_inf = DumpStateLines("-180.000000", "inf");
  // Without the cut the list would have nine lines while the reader stops at the fourth, and the
  // comparison of `fed` with the size would fail.
  range_with_inf.resize(4);  // it fails at max_az
  // A range that is upside down or empty is judged only when the answer ends: 450 to -180 must be
  // taken line by line up to "done", the ninth line, and fail there. In the old protocol the end
  // is the fourth bare number, so 360 to 0 fails at the sixth line. A value that is no number
  // fails at once, on its own line.
  const Case cases[] = {
      {"RPRT -1 to P", Command::kSetPosition, {"RPRT -1"}, kWho + " refused P -2.85 12.00: RPRT -1"},
      {"OK to P", Command::kSetPosition, {"OK"}, kWho + " answered \"P -2.85 12.00\" with \"OK\""},
      {"RPRT -8 to \\dump_state", Command::kDumpState, {"RPRT -8"}, kWho + " refused dump_state: RPRT -8"},
      {"a refusal inside \\dump_state",
       Command::kDumpState,
       {"1", "1", "min_az=-180.000000", "RPRT -5"},
       kWho + " refused dump_state: RPRT -5"},
      {"no min_az",
       Command::kDumpState,
       {"1", "1", "min_el=0.000000", "max_el=90.000000", "done"},
       kWho + " gave no azimuth range in its dump_state"},
      {"min_az above max_az", Command::kDumpState, DumpStateLines("450", "-180"),
       kWho + " gave no azimuth range in its dump_state"},
      {"an empty range", Command::kDumpState, DumpStateLines("90", "90"),
       kWho + " gave no azimuth range in its dump_state"},
      {"the old protocol's range upside down",
       Command::kDumpState,
       {"0", "1", "360.000000", "0.000000", "0.000000", "90.000000"},
       kWho + " gave no azimuth range in its dump_state"},
      {"a \\dump_state without end", Command::kDumpState, endless, kWho + " did not end its dump_state"},
      {"inf", Command::kDumpState, range_with_inf,
       kWho + " answered dump_state with \"inf\", not a number of degrees"},
      {"a bare min_az that is no number",
       Command::kDumpState,
       {"0", "1", "west"},
       kWho + " answered dump_state with \"west\", not a number of degrees"},
      {"no version",
       Command::kDumpState,
       {"hello"},
       kWho + " answered dump_state with \"hello\", not a protocol version"},
      {"12abc", Command::kPosition, {"12abc"}, kWho + " answered p with \"12abc\", not a number of degrees"},
      {"nan", Command::kPosition, {"nan"}, kWho + " answered p with \"nan\", not a number of degrees"},
      {"1e300", Command::kPosition, {"1e300"}, kWho + " answered p with \"1e300\", not a number of degrees"},
      {"an empty azimuth", Command::kPosition, {""}, kWho + " answered p with \"\", not a number of degrees"},
      {"escape bytes",
       Command::kPosition,
       {"\x1b]0;owned\x07"},
       kWho + " answered p with \"\x1b]0;owned\x07\", not a number of degrees"},
      {"an elevation that is no number",
       Command::kPosition,
       {"5.00", "up"},
       kWho + " answered p with \"up\", not a number of degrees"},
      {"RPRT -11 to p", Command::kPosition, {"RPRT -11"}, kWho + " refused p: RPRT -11"},
  };
  for (const Case& c : cases) {
    // A reader remembers how far its answer has come, so each row needs a new one.
    const std::unique_ptr<RotctldAnswer> answer = Answer(c.command);
    std::string error;
    std::size_t fed = 0;
    // This call fills `fed` and `error`, so the two checks after it depend on it running first.
    EXPECT_EQ(Feed(*answer, c.lines, error, fed), AnswerStatus::kFailed) << c.name;
    EXPECT_EQ(fed, c.lines.size()) << c.name << ": failed early";
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// The client goes on reading while a reader says kMore: half an answer must never count as whole.
TEST(RotctldProtocol, HalfAnAnswerIsNotWhole) {
  struct Case {
    const char* name;
    Command command;
    std::vector<std::string> lines;
  };
  // Eight lines remain, with the whole azimuth range among them. Knowing the range is not enough
  // to end the answer; the end marker must have been read.
  std::vector<std::string> state_without_done = DumpStateLines("-180.000000", "450.000000");
  state_without_done.pop_back();
  // In the old protocol's row both azimuth limits are known after the fourth line, yet the reader
  // must go on for the elevations. Stopping early would leave lines of this answer unread.
  const Case cases[] = {
      {"half a position", Command::kPosition, {"5.00"}},
      {"a \\dump_state without its done", Command::kDumpState, state_without_done},
      {"the old protocol's three numbers of four", Command::kDumpState, {"0", "1", "0", "360", "0"}},
      {"a version alone", Command::kDumpState, {"1"}},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<RotctldAnswer> answer = Answer(c.command);
    std::string error;
    std::size_t fed = 0;
    // `fed` needs no check here: Feed returns kMore only after every line has been taken.
    EXPECT_EQ(Feed(*answer, c.lines, error, fed), AnswerStatus::kMore) << c.name;
    EXPECT_EQ(error, "") << c.name;
  }
}

TEST(RotctldProtocol, TheAzimuthRangeOfEitherProtocol) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // the answer is whole at the last
    double min_az, max_az;
  };
  // "RPRT 0" in the place of "done" ends the answer well, whereas a negative code there, such as
  // "RPRT -5", is a refusal.
  std::vector<std::string> ending_in_rprt = DumpStateLines("0.000000", "360.000000");
  ending_in_rprt.back() = "RPRT 0";
  const Case cases[] = {
      {"hamlib 4", DumpStateLines("-180.000000", "450.000000"), -180, 450},
      {"integers", DumpStateLines("-180", "180"), -180, 180},
      {"ended by RPRT 0", ending_in_rprt, 0, 360},
      // hamlib before 4: the protocol's version 0, the model, then four bare numbers and no "done".
      {"the old protocol", {"0", "1", "0.000000", "360.000000", "0.000000", "90.000000"}, 0, 360},
      {"keys it does not know, and max_az first",
       {"2", "dummy", "rot_type=Az", "max_az=270.5", "min_az=-90.25", "done"},
       -90.25,
       270.5},
  };
  for (const Case& c : cases) {
    // Built as its own type and not through Answer(), because range() is read from it below.
    DumpStateAnswer answer(kPeer);
    EXPECT_EQ(answer.Command(), "\\dump_state");
    std::string error;
    std::size_t fed = 0;
    // ASSERT leaves the test at the first row that is not whole, so the range of an unfinished
    // answer is not compared.
    ASSERT_EQ(Feed(answer, c.lines, error, fed), AnswerStatus::kDone) << c.name << ": " << error;
    EXPECT_EQ(fed, c.lines.size()) << c.name << ": whole too soon";
    // Exact comparison works because every limit in the table, -90.25 and 270.5 included, has an
    // exact binary form.
    EXPECT_EQ(answer.range().min_az, c.min_az) << c.name;
    EXPECT_EQ(answer.range().max_az, c.max_az) << c.name;
  }
}

TEST(RotctldProtocol, ThePositionAndTheCommandThatSetsIt) {
  PositionAnswer position(kPeer);
  EXPECT_EQ(position.Command(), "p");
  std::string error;
  std::size_t fed = 0;
  // The azimuth comes on the first line and the elevation on the second; swapping them would still
  // parse, so the values are checked apart.
  ASSERT_EQ(Feed(position, {"-2.85", "45.50"}, error, fed), AnswerStatus::kDone) << error;
  EXPECT_DOUBLE_EQ(position.position().az, -2.85);
  EXPECT_DOUBLE_EQ(position.position().el, 45.5);

  // Two decimals each, the sign only where it is negative.
  struct Case {
    double az, el;
    const char* command;
  };
  // 357.154 is cut to "357.15" by rounding, and 362.85 stays above 360 rather than being wrapped
  // to 2.85.
  const Case cases[] = {
      {-2.85, 12, "P -2.85 12.00"}, {362.85, 0, "P 362.85 0.00"}, {357.154, 45.5, "P 357.15 45.50"}};
  for (const Case& c : cases) {
    SetPositionAnswer set(kPeer, c.az, c.el);
    EXPECT_EQ(set.Command(), c.command);
    // One line settles this answer: "RPRT 0" is whole at once.
    EXPECT_EQ(set.Line("RPRT 0", error), AnswerStatus::kDone) << c.command << ": " << error;
  }
}

TEST(RotctldAddress, HostPortAndIpv6Literals) {
  struct Case {
    const char* text;
    bool good;
    const char* host;
    const char* port;
    const char* shown;  // AddressText
  };
  // A missing port becomes 4533, and a given one must lie in 1 to 65535: 65535 passes, 0 and 65536
  // do not. Leading zeros do not help, as "000004533" is refused although its value is 4533. A
  // colon with nothing after it is an error, not a request for the default.
  const Case cases[] = {
      {"localhost", true, "localhost", "4533", "localhost:4533"},
      {"localhost:4534", true, "localhost", "4534", "localhost:4534"},
      {"192.0.2.1:65535", true, "192.0.2.1", "65535", "192.0.2.1:65535"},
      {"[::1]:4533", true, "::1", "4533", "[::1]:4533"},
      {"[::1]", true, "::1", "4533", "[::1]:4533"},
      {"::1", true, "::1", "4533", "[::1]:4533"},  // an IPv6 literal alone: no port in it
      {"fe80::1%lo", true, "fe80::1%lo", "4533", "[fe80::1%lo]:4533"},
      {"", false, "", "", ""},
      {":4533", false, "", "", ""},
      {"[]:4533", false, "", "", ""},
      {"[::1", false, "", "", ""},
      {"[::1]4533", false, "", "", ""},
      {"localhost:", false, "", "", ""},
      {"[::1]:", false, "", "", ""},
      {"localhost:0", false, "", "", ""},
      {"localhost:65536", false, "", "", ""},
      {"localhost:45x", false, "", "", ""},
      {"localhost:-1", false, "", "", ""},
      {"localhost:000004533", false, "", "", ""},
  };
  for (const Case& c : cases) {
    RotctldAddress address;
    std::string error;
    ASSERT_EQ(ParseRotctldAddress(c.text, address, error), c.good) << c.text << ": " << error;
    if (!c.good) {
      // The message must name the option the user typed the address into.
      EXPECT_NE(error.find("--rotctld"), std::string::npos) << c.text;
      // The empty host, port and text of a refused row are only fillers and are not compared.
      continue;
    }
    EXPECT_EQ(address.host, c.host) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
    // The brackets return around an IPv6 host even if the input had none: "::1" is shown as
    // "[::1]:4533", where the port can be told from the address.
    EXPECT_EQ(AddressText(address), c.shown) << c.text;
  }
}

}  // namespace
