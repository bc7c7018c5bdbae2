// Distance and bearings between point 1 and point 2 of CalcState, and their report screen.
#pragma once

// Refuses the pairs the formula cannot handle, else computes and shows the report; waits for a key.
void ShowDistanceBearing();

// Whether a refused pair is shown as a zero distance rather than as antipodal points: the same
// latitude and either the same longitude or the same pole. Exact comparisons.
bool IsCoincidentPair(double lat1, double lon1, double lat2, double lon2);
