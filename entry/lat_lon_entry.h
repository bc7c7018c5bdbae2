// The latitude and longitude entry screens, in decimal degrees or as degrees/minutes/seconds.
#pragma once

#include "present/coordinate_text.h"  // DegreesFromDms

// Each draws its prompt, reads the value and leaves it in CalcState.Lat (North positive) or
// CalcState.Lon (West positive); CalcState.Key is 27 when the user abandoned the entry.
void EnterLatitude();
void EnterLongitude();
