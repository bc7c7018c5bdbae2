// The stored location file DB.DAT (the user's own latitude, longitude and grid square) and the
// screens that create, show and replace it.
#pragma once

#include <cstdio>
#include <string>

inline constexpr const char* kStoredLocationFile = "DB.DAT";

// The three lines of the file: the two numbers in their 23-character form and the square, each
// ended by CR LF.
std::string StoredLocationText(double lat, double lon, const std::string& grid);

// Replaces DB.DAT with the location, so that the file is always either the old location or the new
// one, whole: the text goes to a temporary file in the same directory, is flushed to disk, and is
// renamed over DB.DAT. A failure ends the program with its status code and leaves DB.DAT as it was.
void WriteStoredLocation(double lat, double lon, const std::string& grid);

// Opens DB.DAT for reading into CalcState.StoreFile; a failure ends the program with its status.
void OpenStoredLocation();
void CloseStoredLocation();
// The grid square line: its first 6 characters (fewer when the line is shorter), the rest skipped.
std::string ReadStoredGrid(std::FILE* file);
// Opens the file, reads its three lines into the arguments and closes it again.
void ReadStoredLocation(double& lat, double& lon, std::string& grid);

void SetStoredLocation();
void FirstRunSetup();
void ReviewStoredLocation();
