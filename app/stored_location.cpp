#include "app/stored_location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "app/calc_state.h"
#include "app/stored_file.h"
#include "console/console.h"
#include "console/number_text.h"
#include "console/status_codes.h"
#include "entry/grid_entry.h"
#include "geo/grid_square.h"
#include "present/grid_box.h"
#include "present/hemisphere.h"

namespace {

constexpr const char* kTemporaryFile = "DB.DAT.tmp";

[[noreturn]] void WriteFailed(int error_number, int descriptor) {
  if (descriptor >= 0) close(descriptor);
  unlink(kTemporaryFile);
  RuntimeError(StatusForErrno(error_number, FileDirection::kWriting));
}

// A coordinate as the stored-location screens write it: degrees/minutes/seconds with its word, or
// decimal degrees followed by the letter, with or without a space between.
void WriteCoordinate(double value, char letter, bool space_before_letter) {
  if (CalcState.UseDms) {
    WriteDms(value);
    return;
  }
  WriteFixed(std::fabs(value), 1, 4);
  if (space_before_letter) WriteChar(' ');
  WriteChar(static_cast<std::uint8_t>(letter));
}

}  // namespace

std::string StoredLocationText(double lat, double lon, const std::string& grid) {
  return StoredRealText(lat) + "\r\n" + StoredRealText(lon) + "\r\n" + grid + "\r\n";
}

void WriteStoredLocation(double lat, double lon, const std::string& grid) {
  // Writing through a new file must not turn a DB.DAT the user made read-only into a writable one.
  struct stat existing {};
  const bool exists = stat(kStoredLocationFile, &existing) == 0;
  if (exists && access(kStoredLocationFile, W_OK) != 0) {
    RuntimeError(StatusForErrno(errno, FileDirection::kWriting));
  }
  const std::string text = StoredLocationText(lat, lon, grid);
  unlink(kTemporaryFile);  // a leftover of a run that was killed while writing
  const int descriptor = open(kTemporaryFile, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (descriptor < 0) WriteFailed(errno, -1);
  if (exists && fchmod(descriptor, existing.st_mode & 07777) != 0) WriteFailed(errno, descriptor);
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      WriteFailed(errno, descriptor);
    }
    written += static_cast<std::size_t>(count);
  }
  if (fsync(descriptor) != 0) WriteFailed(errno, descriptor);
  if (close(descriptor) != 0) WriteFailed(errno, -1);
  if (rename(kTemporaryFile, kStoredLocationFile) != 0) WriteFailed(errno, -1);
  // The rename itself must reach the disk too, or a crash could bring back the old file.
  const int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
}

void OpenStoredLocation() {
  CalcState.StoreFile = std::fopen(kStoredLocationFile, "rb");
  if (CalcState.StoreFile == nullptr) RuntimeError(StatusForErrno(errno, FileDirection::kReading));
}

void CloseStoredLocation() {
  if (CalcState.StoreFile == nullptr) return;
  std::FILE* file = CalcState.StoreFile;
  CalcState.StoreFile = nullptr;
  if (std::fclose(file) != 0) RuntimeError(StatusForErrno(errno, FileDirection::kReading));
}

std::string ReadStoredGrid(std::FILE* file) {
  std::string grid;
  if (const int status = ReadStoredGridLine(file, grid); status != 0) RuntimeError(status);
  return grid;
}

void ReadStoredLocation(double& lat, double& lon, std::string& grid) {
  OpenStoredLocation();
  lat = ReadStoredReal(CalcState.StoreFile);
  lon = ReadStoredReal(CalcState.StoreFile);
  grid = ReadStoredGrid(CalcState.StoreFile);
  CloseStoredLocation();
}

void SetStoredLocation() {
  FindGridFromLatLon();
  if (CalcState.Key != 27) WriteStoredLocation(CalcState.Lat, CalcState.Lon, CalcState.Grid.str());
  OpenStoredLocation();
  ClearScreen();
  MoveCursor(20, 7);
  WriteText("Your coordinates are now set for:");
  CalcState.Lat = ReadStoredReal(CalcState.StoreFile);
  CalcState.Lon = ReadStoredReal(CalcState.StoreFile);
  CalcState.Grid = ReadStoredGrid(CalcState.StoreFile);
  CalcState.IsLat = true;
  MoveCursor(26, 9);
  WriteText("Latitude = ");
  WriteCoordinate(CalcState.Lat, CalcState.LatHemi, true);
  CalcState.IsLat = false;
  MoveCursor(26, 10);
  WriteText("Longitude = ");
  WriteCoordinate(CalcState.Lon, CalcState.LonHemi, true);
  GridDisplayForm(CalcState.Grid);
  MoveCursor(26, 11);
  WriteText("Grid Square = ");
  WriteGlyphs(CalcState.Field);
  PressAnyKey();
  CloseStoredLocation();
}

void FirstRunSetup() {
  MoveCursor(11, 9);
  WriteText("Your grid square needs to be calculated to continue.");
  PressAnyKey();
  ClearScreen();
  MoveCursor(7, 9);
  WriteText("Select the format in which to enter your latitude & longitude:");
  MoveCursor(21, 11);
  WriteBright("1");
  WriteText(") Degrees/Minutes/Seconds");
  MoveCursor(21, 12);
  WriteBright("2");
  WriteText(") Decimal Degrees");
  MoveCursor(24, 14);
  WriteText("Select ");
  WriteBright("1");
  WriteText(" or ");
  WriteBright("2");
  WriteText(": ");
  do {
    CalcState.Key = ReadKeyChar();
  } while (CalcState.Key != '1' && CalcState.Key != '2');
  if (CalcState.Key == '1') CalcState.UseDms = true;
  CalcState.Choice = ' ';
  SetStoredLocation();
  GridToCentre();
  ShowGridBox();
}

void ReviewStoredLocation() {
  OpenStoredLocation();
  ClearScreen();
  MoveCursor(22, 8);
  WriteText("Your coordinates are set for:");
  CalcState.Lat = ReadStoredReal(CalcState.StoreFile);
  CalcState.LatHemi = CalcState.Lat < 0 ? 'S' : 'N';
  CalcState.IsLat = true;
  MoveCursor(25, 10);
  WriteText("Latitude = ");
  WriteCoordinate(CalcState.Lat, CalcState.LatHemi, false);
  CalcState.Lon = ReadStoredReal(CalcState.StoreFile);
  CalcState.LonHemi = CalcState.Lon <= 0 ? 'E' : 'W';
  CalcState.IsLat = false;
  MoveCursor(25, 11);
  WriteText("Longitude = ");
  WriteCoordinate(CalcState.Lon, CalcState.LonHemi, false);
  CalcState.Grid = ReadStoredGrid(CalcState.StoreFile);
  CloseStoredLocation();
  GridDisplayForm(CalcState.Grid);
  MoveCursor(25, 12);
  WriteText("Grid Square = ");
  WriteGlyphs(CalcState.Field);
  MoveCursor(20, 14);
  WriteText("Do you want to change this? (Y/N) ");
  do {
    const std::uint8_t key = ReadKeyChar();
    CalcState.Key = key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 32) : key;
  } while (CalcState.Key != 'Y' && CalcState.Key != 'N');
  if (CalcState.Key == 'Y') SetStoredLocation();
  GridToCentre();
  ShowGridBox();
}
