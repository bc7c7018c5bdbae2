// Maidenhead grid squares to and from points.
#pragma once

// CalcState.Lat, Lon := the centre of CalcState.Grid; the hemisphere letters are set for them.
void GridToCentre();
// Asks for a latitude and a longitude, limits them, and leaves the 6-character square of the point in
// CalcState.Grid (CalcState.Key is 27 when the user abandoned the entry).
void FindGridFromLatLon();
