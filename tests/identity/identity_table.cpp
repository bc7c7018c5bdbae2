// Prints, for a fixed table of inputs, every value the screens show for them: the reports of options
// 3 and 4, the grid square boxes of options 5 and 6 in both lat/long formats, reached by typing the
// keys a user types, and the number text forms of the stored file. The same program on every machine
// must print the same bytes; tests compare the output's digest with the one x86-64 gives.
//
// The inputs come from a fixed seed through integer arithmetic and correctly rounded double
// operations only, so that the table itself is the same everywhere.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/console_device.h"
#include "console/program_exit.h"
#include "core/number_text.h"
#include "fuzz/printable.h"
#include "screens/calc_state.h"
#include "screens/flows.h"

namespace {

struct ScriptDone {};

// Plays one key script; when the program waits past its end, the screen is what the user reads.
class ScriptDevice : public ConsoleDevice {
 public:
  void Load(std::string_view keys) {
    keys_ = keys;
    next_ = 0;
  }
  bool WaitKey(const Screen&, KeyPress& key) override {
    if (next_ >= keys_.size()) throw ScriptDone{};
    key.ch = static_cast<std::uint8_t>(keys_[next_++]);
    key.scan = 0;
    return true;
  }
  bool BreakRequested() override { return false; }
  void DiscardTypeahead() override {}

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

ScriptDevice device;

// The screen as one line: each row that is not blank, with its number, trailing blanks left out.
std::string ScreenLine() {
  std::string line;
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::string text = ConsoleScreen().RowText(row);
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    if (text.empty()) continue;
    // Runs of blanks and of box lines as one: the table is about the values, the layout is the screen
    // tests' concern.
    std::string squeezed;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (!((text[i] == ' ' || text[i] == '\xC4') && i > 0 && text[i - 1] == text[i]))
        squeezed.push_back(text[i]);
    line += '|' + std::to_string(row) + ':' + Printable(squeezed);
  }
  return line;
}

std::string Escaped(std::string_view keys) {
  std::string text;
  for (char ch : keys)
    text += ch == '\r' ? std::string("/") : std::string(1, ch);
  return text;
}

// Runs one flow from a fresh state on a blank screen with the keys typed, and prints its last screen.
void Case(char option, void (*flow)(), bool dms, const std::string& keys) {
  ResetCalcState();
  ResetConsole();
  CalcState.Choice = static_cast<std::uint8_t>(option);
  CalcState.UseDms = dms;
  device.Load(keys);
  try {
    flow();
  } catch (const ScriptDone&) {
  } catch (const ProgramExit& exit) {
    std::printf("%c%c %s exit %d\n", option, dms ? 'd' : 'f', Escaped(keys).c_str(), exit.status);
    return;
  }
  std::printf("%c%c %s%s\n", option, dms ? 'd' : 'f', Escaped(keys).c_str(), ScreenLine().c_str());
}

// Every draw from the table is a statement of its own: the order in which the operands of one
// expression are evaluated differs between compilers for different machines.
class Table {
 public:
  std::uint64_t Next() { return random_(); }
  long Below(long n) { return static_cast<long>(random_() % static_cast<std::uint64_t>(n)); }

  // A typed decimal number of magnitude below `limit`, with 0 to 12 decimals; now and then one of the
  // values that sit on a cell edge or a rounding edge, written with all of its 17 digits.
  std::string Decimal(int limit, double cell) {
    const long kind = Below(8);
    const bool negative = Below(2) == 0;
    char text[64];
    if (kind == 0) {
      const double edge = static_cast<double>(Below(static_cast<long>(2 * limit / cell) + 1)) * cell - limit;
      std::snprintf(text, sizeof text, "%.17g", std::nextafter(edge, Below(2) ? 1000.0 : -1000.0));
      return text;
    }
    if (kind == 1) {
      const int decimals = static_cast<int>(Below(8));
      const double multiple = static_cast<double>(Below(static_cast<long>(limit / cell) + 1)) * cell;
      std::snprintf(text, sizeof text, "%.*f", decimals, multiple);
      return (negative ? "-" : "") + std::string(text);
    }
    const int decimals = static_cast<int>(Below(13));
    std::string digits = std::to_string(Below(limit));
    if (decimals > 0) {
      digits += '.';
      for (int i = 0; i < decimals; ++i)
        digits.push_back(static_cast<char>('0' + Below(10)));
    }
    return (negative ? "-" : "") + digits;
  }

  // Degrees, minutes and seconds as typed into the three fields, each ended by Enter.
  std::string Dms(int limit) {
    std::string text = Below(2) ? "-" : "";
    text += std::to_string(Below(limit)) + "\r";
    text += std::to_string(Below(60)) + "\r";
    text += std::to_string(Below(60));
    if (Below(2)) text += "." + std::to_string(Below(100));
    return text + "\r";
  }

  std::string Grid(bool six) {
    std::string grid;
    grid.push_back(static_cast<char>('A' + Below(18)));
    grid.push_back(static_cast<char>('A' + Below(18)));
    grid.push_back(static_cast<char>('0' + Below(10)));
    grid.push_back(static_cast<char>('0' + Below(10)));
    if (six) {
      for (int i = 0; i < 2; ++i) {
        const char base = Below(2) ? 'a' : 'A';
        grid.push_back(static_cast<char>(base + Below(24)));
      }
    }
    return grid;
  }

 private:
  std::mt19937_64 random_{20260401};
};

void StoredNumberRows(Table& table) {
  for (int i = 0; i < 6000; ++i) {
    std::uint64_t bits = table.Next();
    if (i % 2)
      bits = (bits & 0x800FFFFFFFFFFFFFull) | (static_cast<std::uint64_t>(1023 + table.Below(40) - 20) << 52);
    double value;
    static_assert(sizeof value == sizeof bits);
    __builtin_memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string stored = StoredRealText(value);
    // Read back as the stored file's reader reads its line.
    const std::string line = stored + "\r\n";
    std::size_t position = 0;
    double back = 0;
    const int status = ReadStoredReal(line, position, back);
    std::printf("s %a %s %d %a %s %s\n", value, stored.c_str(), status, back, FixedText(value, 1, 6).c_str(),
                FixedText(value, 12, static_cast<int>(table.Below(21))).c_str());
  }
}

void TypedNumberRows(Table& table) {
  const char* const fixed[] = {"",
                               "-",
                               ".",
                               "-.",
                               "1e3",
                               "2.5E-1",
                               "0e4998",
                               "1e-4998",
                               "1e4000",
                               "12e4931",
                               "-72.7272",
                               "00059.99",
                               "1.000000000000000000005",
                               "123456789012345678901234"};
  std::vector<std::string> texts(std::begin(fixed), std::end(fixed));
  for (int i = 0; i < 6000; ++i) {
    const int limit = static_cast<int>(table.Below(1000) + 1);
    std::string text = table.Decimal(limit, 1.0 / 24);
    if (i % 5 == 0) text += "e" + std::to_string(table.Below(80) - 40);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const ParsedNumber parsed = ParseNumberText(text);
    std::printf("t '%s' %d %s %s\n", text.c_str(), parsed.error_position,
                StoredRealText(static_cast<double>(parsed.value)).c_str(),
                FixedText(parsed.value, 1, 17).c_str());
  }
}

}  // namespace

int main() {
  AttachConsole(&device);
  Table table;
  // Option 4: two typed points, in decimal degrees and in degrees/minutes/seconds; then the pairs
  // that sit on the refusals and the edges of the formula.
  for (int i = 0; i < 5000; ++i) {
    std::string keys;
    for (int point = 0; point < 2; ++point) {
      keys += table.Decimal(90, 1.0 / 24) + "\r";
      keys += table.Decimal(180, 1.0 / 12) + "\r";
    }
    Case('4', DistanceBetweenLatLons, false, keys);
  }
  for (int i = 0; i < 2000; ++i) {
    std::string keys;
    for (int point = 0; point < 2; ++point) {
      keys += table.Dms(90);
      keys += table.Dms(180);
    }
    Case('4', DistanceBetweenLatLons, true, keys);
  }
  const char* const pairs[] = {"45\r90\r46\r90\r",
                               "46\r90\r45\r90\r",
                               "10\r20\r-10\r-160\r",
                               "10\r20\r-10\r-159.9999999\r",
                               "0\r0\r0\r180\r",
                               "90\r0\r-90\r0\r",
                               "90\r10\r90\r-70\r",
                               "0\r0\r0.0000001\r0\r",
                               "1\r2\r1\r2\r",
                               "1\r2\r1\r362\r",
                               "-33.5\r-151.25\r41.7\r72.7\r",
                               "0\r179.9999\r0\r-179.9999\r",
                               "89.5\r0\r-89.5\r179.5\r",
                               "40\r0\r-40\r179.999\r"};
  for (const char* keys : pairs)
    Case('4', DistanceBetweenLatLons, false, keys);
  // Nearly antipodal pairs, where the exact geodesic takes over from the formula.
  for (int i = 0; i < 1000; ++i) {
    const double lat = static_cast<double>(table.Below(179001) - 89500) / 1000;
    const double lon = static_cast<double>(table.Below(360001) - 180000) / 1000;
    const double dlat = static_cast<double>(table.Below(20001) - 10000) / 1e6;
    const double dlon = static_cast<double>(table.Below(4000001) - 2000000) / 1e6;
    char keys[160];
    std::snprintf(keys, sizeof keys, "%.17g\r%.17g\r%.17g\r%.17g\r", lat, lon, -lat + dlat,
                  lon > 0 ? lon - 180 + dlon : lon + 180 + dlon);
    Case('4', DistanceBetweenLatLons, false, keys);
  }
  // Option 3: two typed squares.
  for (int i = 0; i < 3000; ++i) {
    std::string keys = table.Grid(i % 3 != 0) + "\r";
    keys += table.Grid(i % 2 != 0) + "\r";
    Case('3', DistanceBetweenGrids, false, keys);
  }
  // Options 5 and 6: the grid square of a typed point, and the box of a typed square.
  for (int i = 0; i < 3000; ++i) {
    std::string keys = table.Decimal(91, 1.0 / 24) + "\r";
    keys += table.Decimal(181, 1.0 / 12) + "\r";
    Case('5', GridOfLatLon, false, keys);
  }
  for (int i = 0; i < 1000; ++i) {
    std::string keys = table.Dms(91);
    keys += table.Dms(181);
    Case('5', GridOfLatLon, true, keys);
  }
  for (const char* keys : {"90\r180\r", "-90\r-180\r", "40\r1\r12\r0\r0\r0\r", "0\r0\r"}) {
    Case('5', GridOfLatLon, false, keys);
    Case('5', GridOfLatLon, true, keys);
  }
  for (int i = 0; i < 3000; ++i)
    Case('6', LatLonOfGrid, i % 2 != 0, table.Grid(i % 4 != 0) + "\r");
  // The number forms of the stored file and of typed numbers.
  StoredNumberRows(table);
  TypedNumberRows(table);
  return 0;
}
