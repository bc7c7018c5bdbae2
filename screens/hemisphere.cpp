/*
 * Writes coordinates in the format chosen by CalcState.UseDms. The hemisphere is shown by a letter
 * or a word instead of a minus sign, and longitudes count West as positive. The letters live in
 * CalcState and are set separately from the writing, so they have to match a value before it is
 * written.
 */
#include "screens/hemisphere.h"

#include <cmath>
#include <string_view>

#include "console/console.h"
#include "core/number_text.h"
#include "screens/calc_state.h"

void SetLatHemi(double latitude) {
  CalcState.LatHemi = LatHemiOf(latitude, CalcState.LatHemi);
}

void SetLonHemi(double longitude) {
  CalcState.LonHemi = LonHemiOf(longitude, CalcState.LonHemi);
}

bool UsesHemisphereWords(std::uint8_t choice) {
  return choice == ' ' || choice == '5' || choice == '6' || choice == '8';
}

namespace {

// A hemisphere letter as its word; a blank letter (on the equator or a meridian) has none.
std::string_view HemisphereWord(char letter) {
  switch (letter) {
    case 'N':
      return "North";
    case 'S':
      return "South";
    case 'W':
      return "West";
    case 'E':
      return "East";
    default:
      return "";
  }
}

}  // namespace

// In the degrees/minutes/seconds form the last two arguments are ignored: WriteDms takes the
// letter from CalcState according to IsLat. In decimal form, 41.5 with 'N' gives "41.5000 N" when
// the space is asked for.
void WriteCoordinate(double value, char letter, bool space_before_letter) {
  if (CalcState.UseDms) {
    WriteDms(value);
    return;
  }
  WriteFixed(std::fabs(value), 1, 4);
  if (space_before_letter) WriteChar(' ');
  WriteChar(static_cast<std::uint8_t>(letter));
}

void WritePoint(double lat, double lon, bool space_before_letter) {
  if (CalcState.UseDms) {
    CalcState.IsLat = true;
    WriteDms(lat);
    CalcState.IsLat = false;
    WriteDms(lon);
    return;
  }
  WriteCoordinate(lat, CalcState.LatHemi, space_before_letter);
  WriteText(", ");
  WriteCoordinate(lon, CalcState.LonHemi, space_before_letter);
}

void WriteDms(double value) {
  const DmsParts parts = DmsPartsOf(value);
  CalcState.Deg = parts.deg;
  CalcState.Min = parts.min;
  CalcState.Sec = parts.sec;
  WriteText(DmsText(parts, CalcState.IsLat));

  const char letter = CalcState.IsLat ? CalcState.LatHemi : CalcState.LonHemi;
  if (UsesHemisphereWords(CalcState.Choice)) {
    WriteText(HemisphereWord(letter));
  } else {
    WriteChar(static_cast<std::uint8_t>(letter));
  }
  // These trailing spaces separate a latitude from the longitude that WritePoint writes straight
  // after it.
  if (CalcState.IsLat) {
    if (CalcState.Choice == '4') WriteChar(',');
    WriteText("  ");
  }
}
