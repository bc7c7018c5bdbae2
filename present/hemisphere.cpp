/*
 * Keeps the hemisphere letters in CalcState and writes a coordinate with one of them at the
 * cursor. WriteDms takes the letter from CalcState, not from the sign of its argument, so
 * SetLatHemi or SetLonHemi has to run first for the same value, and CalcState.IsLat has to name
 * the axis.
 */
#include "present/hemisphere.h"

#include "app/calc_state.h"
#include "console/console.h"

void SetLatHemi(double latitude) {
  CalcState.LatHemi = LatHemiOf(latitude, CalcState.LatHemi);
}

void SetLonHemi(double longitude) {
  CalcState.LonHemi = LonHemiOf(longitude, CalcState.LonHemi);
}

bool UsesHemisphereWords(std::uint8_t choice) {
  return choice == ' ' || choice == '5' || choice == '6' || choice == '8';
}

void WriteDms(double value) {
  const DmsParts parts = DmsPartsOf(value);
  CalcState.Deg = parts.deg;
  CalcState.Min = parts.min;
  CalcState.Sec = parts.sec;
  WriteText(DmsText(parts, CalcState.IsLat));

  // A blank letter still prints as a space in letter form, but prints nothing in word form.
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
