// Distance and bearings between point 1 and point 2 of CalcState, and their report screen.
#pragma once

// Refuses the pairs the formula cannot handle, else computes and shows the report; waits for a key.
void ShowDistanceBearing();
