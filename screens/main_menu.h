// Start-up, the main menu and the loop that dispatches the user's choice.
#pragma once

// Clears the screen, draws the menu for the format in force, reads one key into CalcState.Choice
// (upper case).
void ShowMainMenu();
void ToggleLatLonFormat();
// Start-up, the optional first run and the menu loop. Returns the exit status after X.
int RunProgram();
