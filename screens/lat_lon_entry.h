// The latitude and longitude entry screens, in decimal degrees or as degrees/minutes/seconds.
#pragma once

#include "core/coordinate_text.h"  // DegreesFromDms

// Each draws its prompt, reads the value and leaves it in CalcState.Lat (North positive) or
// CalcState.Lon (West positive); CalcState.Key is 27 when the user abandoned the entry.
void EnterLatitude();
void EnterLongitude();

// The same, asked again until the value lies on the globe (a latitude within 90 degrees, a longitude
// within 180). `before_each`, when given, draws what each try starts from. False when the user
// abandoned the entry.
bool EnterLatitudeOnGlobe(void (*before_each)());
bool EnterLongitudeOnGlobe(void (*before_each)());
