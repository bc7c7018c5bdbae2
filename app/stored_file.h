// Reading the stored location file DB.DAT as pure functions that report a fault by its status code
// instead of ending the program: the screens stop on it, the command line reports it.
#pragma once

#include <cstdio>
#include <string>

struct StoredLocationValue {
  double lat = 0;  // North positive
  double lon = 0;  // West positive
  std::string grid;
};

// The grid square line: its first 6 characters (fewer when the line is shorter), the rest skipped.
// Returns 0, or 100 for a read failure.
int ReadStoredGridLine(std::FILE* file, std::string& grid);

// Opens `path`, reads its three lines and closes it. Returns 0, or the status of the fault: that of
// the open (2 when the file does not exist), 5 when it is not a regular file (a FIFO or a device would
// block or never end), 106 for a number line that is not a number, 100 for a read failure.
int ReadStoredLocationFile(const char* path, StoredLocationValue& location);
