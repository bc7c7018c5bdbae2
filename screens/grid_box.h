// The grid square box screen.
#pragma once

#include "core/coordinate_text.h"  // EdgeHemi

// Draws CalcState.Grid around its centre (CalcState.Lat, Lon) with its edges, then waits for a key.
void ShowGridBox();
