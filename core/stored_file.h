// The stored location file DB.DAT as bytes on disk: reading it, taking it apart, and replacing it.
// Pure pieces with arguments and a status code (0 or one of core/status_codes.h); no screen and
// no CalcState, so that every face of the program reads and writes the file by the same rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr const char* kStoredLocationFile = "DB.DAT";

// A stored location is three short lines; anything longer is not one, and reading stays bounded
// whatever the name points at.
inline constexpr std::size_t kStoredFileLimit = 64 * 1024;

// Whether the file can be opened for reading as a stored location: a regular file (after following
// links) that is not empty. Nothing but a regular file is ever opened (a FIFO or a device of that
// name is simply not one).
bool StoredFileOpens(const char* path);

// Reads the whole file into `bytes`. Returns 0, the status of the failed open or read, 5 for
// anything that is not a regular file, or 106 for a file beyond kStoredFileLimit.
int ReadStoredFileBytes(const char* path, std::string& bytes);

struct StoredLocationRecord {
  int status = 0;       // 0, or the status code with which reading the file ends
  int failed_line = 0;  // the line (1 to 3) at which reading ended; 0 when it ended at the open
  double lat = 0;       // degrees, North positive
  double lon = 0;       // degrees, West positive
  std::string grid;     // at most 6 characters, upper case
};

// The three lines: each ends with CR LF, a lone CR or a lone LF. An empty file is no stored location
// (status 2, as a missing one). A missing line, a number that is not one, a latitude outside -90..90
// or a longitude outside -180..180, or a grid line that is no 4- or 6-character square is a
// malformed file (106), with the line at which reading ends. The grid square is its line's first
// 6 characters, upper-cased.
StoredLocationRecord ParseStoredLocation(std::string_view bytes);
// Reads and parses the file.
StoredLocationRecord LoadStoredLocation(const char* path);

// The three lines of the file: the two numbers in their 23-character form and the square, each
// ended by CR LF.
std::string StoredLocationText(double lat, double lon, std::string_view grid);

// Replaces the file with `text` so that it always holds one whole location, old or new, even when
// several copies of the program save at once (ReplaceFileText, core/user_files.h). Returns 0 or the
// status of the failure; on failure the file is as it was and no temporary file is left.
int SaveStoredFile(const char* path, std::string_view text);
