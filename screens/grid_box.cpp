#include "screens/grid_box.h"

#include <cmath>
#include <string_view>

#include "console/console.h"
#include "core/grid_arithmetic.h"
#include "core/number_text.h"
#include "screens/calc_state.h"
#include "screens/grid_entry.h"
#include "screens/hemisphere.h"
#include "screens/prompts.h"

namespace {

constexpr std::string_view kTopBorder =
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF <\xC4\xC4 ";
constexpr std::string_view kBottomBorder =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9 <\xC4\xC4 ";
constexpr std::string_view kBar = "\xB3";
constexpr std::string_view kEmptyLine = "\xB3                                \xB3";

struct BoxSize {
  bool four;
  Extended lat_half;
  Extended lon_half;
  int decimals;
};

// Any length other than 4 is drawn as a 6-character square.
BoxSize SizeOf(std::size_t grid_length) {
  const bool four = grid_length == 4;
  const GridHalfSize half = GridHalfSizeOf(four ? 4 : 6);
  return {four, half.lat, half.lon, four ? 1 : 6};
}

// A decimal edge: its magnitude, a space and the edge's letter (a blank one included).
void WriteDecimalEdge(const Extended& edge, char letter, int decimals) {
  WriteFixed(Abs(edge), 1, decimals);
  WriteChar(' ');
  WriteChar(static_cast<std::uint8_t>(letter));
}

// The edge `offset` from the centre, written from its own value: the centre in CalcState stays as it
// is. The degrees/minutes/seconds form is of the edge as a double and takes its letter from
// CalcState, so the centre's letter is put back at once, as the centre may be written next.
void WriteEdge(const BoxSize& size, bool is_lon, const Extended& offset) {
  CalcState.IsLat = !is_lon;
  const Extended edge = (is_lon ? CalcState.Lon : CalcState.Lat) + offset;
  char& letter = is_lon ? CalcState.LonHemi : CalcState.LatHemi;
  if (!CalcState.UseDms) {
    WriteDecimalEdge(edge, EdgeHemi(letter, edge, is_lon), size.decimals);
    return;
  }
  const double stored_edge = static_cast<double>(edge);
  const char centre_letter = letter;
  letter = EdgeHemi(centre_letter, stored_edge, is_lon);
  WriteDms(stored_edge);
  letter = centre_letter;
}

void WriteCentreLat(const BoxSize& size) {
  CalcState.IsLat = true;
  if (CalcState.UseDms) {
    WriteDms(CalcState.Lat);
    return;
  }
  if (size.four) WriteText("  ");
  WriteFixed(Abs(CalcState.Lat), 1, size.decimals);
  WriteText(CalcState.LatHemi == 'N' ? " North" : " South");
}

void WriteCentreLon(const BoxSize& size) {
  CalcState.IsLat = false;
  if (CalcState.UseDms) {
    WriteDms(CalcState.Lon);
    return;
  }
  if (size.four) WriteText(" ");
  WriteFixed(Abs(CalcState.Lon), 1, size.decimals);
  WriteText(CalcState.LonHemi == 'W' ? " West" : " East");
}

}  // namespace

void ShowGridBox() {
  const BoxSize size = SizeOf(CalcState.Grid.size());
  ClearScreen();
  SetLatHemi(CalcState.Lat);
  SetLonHemi(CalcState.Lon);

  MoveCursor(20, 5);
  WriteText(kTopBorder);
  WriteEdge(size, false, size.lat_half);

  MoveCursor(20, 6);
  WriteText("\xB3       Grid Square ");
  GridDisplayForm(CalcState.Grid);
  WriteGlyphs(CalcState.Field);
  MoveCursor(53, 6);
  WriteText(kBar);

  MoveCursor(20, 7);
  WriteText(kEmptyLine);
  MoveCursor(20, 8);
  WriteText("\xB3 The center of this grid square \xB3");
  MoveCursor(20, 9);
  WriteText("\xB3              is at:            \xB3");

  MoveCursor(20, 10);
  WriteText("\xB3         ");
  WriteCentreLat(size);
  MoveCursor(53, 10);
  WriteText(kBar);

  MoveCursor(20, 11);
  WriteText(kEmptyLine);
  MoveCursor(30, 11);
  WriteCentreLon(size);

  MoveCursor(20, 12);
  WriteText(kEmptyLine);
  MoveCursor(20, 13);
  WriteText(kEmptyLine);

  MoveCursor(20, 14);
  WriteText(kBottomBorder);
  WriteEdge(size, false, -size.lat_half);

  MoveCursor(20, 15);
  WriteText(kEmptyLine);

  const bool narrow = size.four && !CalcState.UseDms;
  MoveCursor(narrow ? 18 : 16, 16);
  WriteEdge(size, true, size.lon_half);
  MoveCursor(narrow ? 51 : 49, 16);
  WriteEdge(size, true, -size.lon_half);

  PressAnyKey();
}
