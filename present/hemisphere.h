// Hemisphere letters and the degrees/minutes/seconds form of a coordinate.
#pragma once

#include <cstdint>
#include <string>

void SetLatHemi(double latitude);   // CalcState.LatHemi := 'N', 'S' or ' '
void SetLonHemi(double longitude);  // CalcState.LonHemi := 'W', 'E' or ' ' (West positive)
// Writes |value| as DD:MM:SS (DDD for a longitude) and its hemisphere, at the cursor; leaves the
// components in CalcState.Deg, Min and Sec.
void WriteDms(double value);

// The components of |value| as WriteDms writes them: whole degrees and minutes, the seconds unrounded
// (0 when they were carried into the minutes).
struct DmsParts {
  double deg = 0;
  double min = 0;
  double sec = 0;
};
DmsParts DmsPartsOf(double value);
// "DD:MM:SS " for a latitude, "DDD:MM:SS " for a longitude, the seconds rounded to a whole second.
std::string DmsText(const DmsParts& parts, bool is_lat);
// The menu choices whose screens show one location name the hemispheres in words, the others by letter.
bool UsesHemisphereWords(std::uint8_t choice);
