// The latitude and longitude entry screens, in decimal degrees or as degrees/minutes/seconds.
#pragma once

// Each draws its prompt, reads the value and leaves it in CalcState.Lat (North positive) or
// CalcState.Lon (West positive); CalcState.Key is 27 when the user abandoned the entry.
void EnterLatitude();
void EnterLongitude();

// The signed degrees of a degrees/minutes/seconds entry. `minus_typed`: the degrees text began with
// '-', so the minutes and seconds count away from zero too (and "-0" stays a negative zero).
// Evaluated at extended precision in a fixed order; the result is rounded once to a double.
double DegreesFromDms(double deg, double min, double sec, bool minus_typed);
