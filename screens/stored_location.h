// The stored location file DB.DAT (the user's own latitude, longitude and grid square) and the
// screens that create, show and replace it.
#pragma once

#include <string>

// Replaces DB.DAT with the location (see SaveStoredFile); a failure ends the program with its
// status code and leaves DB.DAT as it was.
void WriteStoredLocation(double lat, double lon, const std::string& grid);

// One use of the file: opening reads it whole into CalcState.StoreFile (a failure to open or read
// ends the program with its status); the line readers then take its lines in order, a malformed
// number line ending the program with 106 when it is reached.
void OpenStoredLocation();
void CloseStoredLocation();
double ReadStoredLine(int line);  // the number of line 1 (latitude) or 2 (longitude)
std::string ReadStoredGrid();     // the grid square line: at most 6 characters, upper case
// Opens the file, reads its three lines into the arguments and closes it again.
void ReadStoredLocation(double& lat, double& lon, std::string& grid);

void SetStoredLocation();
void FirstRunSetup();
void ReviewStoredLocation();
