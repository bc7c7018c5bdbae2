// Grid square entry and the display form of a grid square.
#pragma once

#include <string_view>

// Reads a 4- or 6-character grid square into CalcState.Grid (upper case); CalcState.Key is 27 on Esc.
void EnterGrid();
// CalcState.Field := the square with its fifth and sixth characters in lower case.
void GridDisplayForm(std::string_view grid);
