// The flows behind menu options 1 to 6. Each runs with CalcState.Choice holding its option key and
// returns to the menu when done or abandoned with Esc.
#pragma once

void DistanceFromYourGrid();    // 1
void DistanceFromYourLatLon();  // 2
void DistanceBetweenGrids();    // 3
void DistanceBetweenLatLons();  // 4
void GridOfLatLon();            // 5
void LatLonOfGrid();            // 6
