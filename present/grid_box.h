// The grid square box screen.
#pragma once

#include "console/extended.h"

// Draws CalcState.Grid around its centre (CalcState.Lat, Lon) with its edges, then waits for a key.
void ShowGridBox();

// The hemisphere letter of a box edge: the centre's letter, or ' ' for an edge on the equator or the
// prime meridian (within 1e-9) or, for a longitude, beyond 179.999.
char EdgeHemi(char centre_letter, const Extended& edge, bool is_lon);
