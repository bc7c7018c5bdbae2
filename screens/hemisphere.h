// Hemisphere letters and the degrees/minutes/seconds form of a coordinate.
#pragma once

#include <cstdint>

#include "core/coordinate_text.h"

void SetLatHemi(double latitude);   // CalcState.LatHemi := 'N', 'S' or ' '
void SetLonHemi(double longitude);  // CalcState.LonHemi := 'W', 'E' or ' ' (West positive)
// Writes |value| as DD:MM:SS (DDD for a longitude) and its hemisphere, at the cursor; leaves the
// components in CalcState.Deg, Min and Sec.
void WriteDms(double value);
// One coordinate as the screens write it: degrees/minutes/seconds (CalcState.IsLat says which kind)
// with its hemisphere, or |value| in decimal degrees to four places and `letter`, with a space between
// when `space_before_letter`.
void WriteCoordinate(double value, char letter, bool space_before_letter);
// A point, its latitude then its longitude, with the letters of CalcState.LatHemi and LonHemi; the
// decimal form puts ", " between the two.
void WritePoint(double lat, double lon, bool space_before_letter);

// The menu choices whose screens show one location name the hemispheres in words, the others by letter.
bool UsesHemisphereWords(std::uint8_t choice);
