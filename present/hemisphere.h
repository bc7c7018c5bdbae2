// Hemisphere letters and the degrees/minutes/seconds form of a coordinate.
#pragma once

#include <cstdint>

#include "present/coordinate_text.h"

void SetLatHemi(double latitude);   // CalcState.LatHemi := 'N', 'S' or ' '
void SetLonHemi(double longitude);  // CalcState.LonHemi := 'W', 'E' or ' ' (West positive)
// Writes |value| as DD:MM:SS (DDD for a longitude) and its hemisphere, at the cursor; leaves the
// components in CalcState.Deg, Min and Sec.
void WriteDms(double value);

// The menu choices whose screens show one location name the hemispheres in words, the others by letter.
bool UsesHemisphereWords(std::uint8_t choice);
