#include "present/hemisphere.h"

#include <cmath>
#include <string>

#include "app/calc_state.h"
#include "console/console.h"
#include "console/number_text.h"

namespace {

// Held in extended precision and compared there against the double argument, so a value that is the
// double nearest to a threshold is judged by its exact binary value.
const Extended kNoHemisphere = 1e-9_ext;
const Extended kNearAntimeridian = 179.999_ext;
const Extended kSecondsCarry = 59.99_ext;

}  // namespace

void SetLatHemi(double latitude) {
  if (latitude > 0) CalcState.LatHemi = 'N';
  if (latitude < 0) CalcState.LatHemi = 'S';
  if (Abs(latitude) < kNoHemisphere) CalcState.LatHemi = ' ';
}

void SetLonHemi(double longitude) {
  if (longitude > 0) CalcState.LonHemi = 'W';
  if (longitude < 0) CalcState.LonHemi = 'E';
  const Extended magnitude = Abs(longitude);
  if (magnitude < kNoHemisphere || magnitude > kNearAntimeridian) CalcState.LonHemi = ' ';
}

DmsParts DmsPartsOf(double value) {
  const double a = std::fabs(value);
  DmsParts parts;
  parts.deg = std::trunc(a);
  double min = static_cast<double>(Extended(a - parts.deg) * 60);
  parts.sec = static_cast<double>(Extended(min - std::trunc(min)) * 60);
  parts.min = std::trunc(min);
  // Seconds are written rounded to a whole second; those that would show as 60 carry like the ones
  // above 59.99, so the text never reads 59:60 or MM:60.
  if (Extended(parts.sec) > kSecondsCarry || FixedText(parts.sec, 1, 0) == "60") {
    parts.sec = 0;
    parts.min = parts.min + 1;
    if (parts.min == 60) {
      parts.min = 0;
      parts.deg = parts.deg + 1;
    }
  }
  return parts;
}

bool UsesHemisphereWords(std::uint8_t choice) {
  return choice == ' ' || choice == '5' || choice == '6' || choice == '8';
}

std::string DmsText(const DmsParts& parts, bool is_lat) {
  std::string text;
  if (!is_lat && parts.deg < 100) text += '0';
  if (parts.deg < 10) text += '0';
  text += FixedText(parts.deg, 1, 0) + ':';
  if (parts.min < 10) text += '0';
  text += FixedText(parts.min, 1, 0) + ':';
  // The leading zero goes by the seconds as written, so 9.5 to 10 shows as 10 rather than 010.
  const std::string seconds = FixedText(parts.sec, 1, 0);
  if (seconds.size() < 2) text += '0';
  text += seconds + ' ';
  return text;
}

void WriteDms(double value) {
  const DmsParts parts = DmsPartsOf(value);
  CalcState.Deg = parts.deg;
  CalcState.Min = parts.min;
  CalcState.Sec = parts.sec;
  WriteText(DmsText(parts, CalcState.IsLat));

  const bool words = UsesHemisphereWords(CalcState.Choice);
  if (CalcState.IsLat) {
    if (!words) {
      WriteChar(static_cast<std::uint8_t>(CalcState.LatHemi));
    } else if (CalcState.LatHemi == 'N') {
      WriteText("North");
    } else if (CalcState.LatHemi == 'S') {
      WriteText("South");
    }
    if (CalcState.Choice == '4') WriteChar(',');
    WriteText("  ");
  } else {
    if (!words) {
      WriteChar(static_cast<std::uint8_t>(CalcState.LonHemi));
    } else if (CalcState.LonHemi == 'W') {
      WriteText("West");
    } else if (CalcState.LonHemi == 'E') {
      WriteText("East");
    }
  }
}
