/*
 * Creates, shows and replaces the user's stored location. A use of the file runs from
 * OpenStoredLocation, which loads it whole into one static record, through the line readers to
 * CloseStoredLocation, which only clears the pointer. The setup and review screens both go through
 * SetStoredLocation to change the location, and both end by showing the grid box for
 * CalcState.Grid.
 */
#include "app/stored_location.h"

#include <cmath>

#include "app/calc_state.h"
#include "app/stored_file.h"
#include "console/console.h"
#include "console/number_text.h"
#include "entry/grid_entry.h"
#include "geo/grid_square.h"
#include "present/grid_box.h"
#include "present/hemisphere.h"

namespace {

// The file as the current use read it; CalcState.StoreFile points here while the use lasts.
StoredLocationRecord g_open_file;

// A coordinate as the stored-location screens write it: degrees/minutes/seconds with its word, or
// decimal degrees followed by the letter, with or without a space between.
void WriteCoordinate(double value, char letter, bool space_before_letter) {
  // The letter is ignored in this format. WriteDms depends on CalcState.IsLat instead, so callers
  // set that first.
  if (CalcState.UseDms) {
    WriteDms(value);
    return;
  }
  // The letter carries the sign: latitude -33.5 with S is written as 33.5 and S.
  WriteFixed(std::fabs(value), 1, 4);
  if (space_before_letter) WriteChar(' ');
  WriteChar(static_cast<std::uint8_t>(letter));
}

}  // namespace

void WriteStoredLocation(double lat, double lon, const std::string& grid) {
  const int status = SaveStoredFile(kStoredLocationFile, StoredLocationText(lat, lon, grid));
  if (status != 0) RuntimeError(status);
}

void OpenStoredLocation() {
  g_open_file = LoadStoredLocation(kStoredLocationFile);
  // A fault with failed_line 0 belongs to no single line and ends the program at once. A bad
  // number line is left for ReadStoredLine to report.
  if (g_open_file.status != 0 && g_open_file.failed_line == 0) RuntimeError(g_open_file.status);
  // There is one record for all uses, so opening again replaces the values an earlier use was
  // reading.
  CalcState.StoreFile = &g_open_file;
}

void CloseStoredLocation() {
  CalcState.StoreFile = nullptr;
}

// A malformed number line ends the program when the screen comes to read it, as a sequential
// read of the file would.
double ReadStoredLine(int line) {
  // Valid only between OpenStoredLocation and CloseStoredLocation, since StoreFile is null after
  // the close.
  const StoredLocationRecord& file = *CalcState.StoreFile;
  if (file.status != 0 && file.failed_line == line) RuntimeError(file.status);
  return line == 1 ? file.lat : file.lon;
}

std::string ReadStoredGrid() {
  return CalcState.StoreFile->grid;
}

void ReadStoredLocation(double& lat, double& lon, std::string& grid) {
  OpenStoredLocation();
  lat = ReadStoredLine(1);
  lon = ReadStoredLine(2);
  grid = ReadStoredGrid();
  CloseStoredLocation();
}

void SetStoredLocation() {
  FindGridFromLatLon();
  // After Escape nothing is written, and the screen goes on to show what the file already holds.
  if (CalcState.Key != 27) WriteStoredLocation(CalcState.Lat, CalcState.Lon, CalcState.Grid.str());
  OpenStoredLocation();
  ClearScreen();
  MoveCursor(20, 7);
  WriteText("Your coordinates are now set for:");
  // Read back from the file, so the screen shows what was stored and not what was typed.
  CalcState.Lat = ReadStoredLine(1);
  CalcState.Lon = ReadStoredLine(2);
  CalcState.Grid = ReadStoredGrid();
  CalcState.IsLat = true;
  MoveCursor(26, 9);
  WriteText("Latitude = ");
  WriteCoordinate(CalcState.Lat, CalcState.LatHemi, true);
  CalcState.IsLat = false;
  MoveCursor(26, 10);
  WriteText("Longitude = ");
  WriteCoordinate(CalcState.Lon, CalcState.LonHemi, true);
  // Has to precede WriteGlyphs, because the square is written from CalcState.Field and not from
  // Grid.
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
  // Pressing 2 changes nothing here; it relies on RunProgram having set UseDms to false.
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
  CalcState.Lat = ReadStoredLine(1);
  // Latitude is North positive, so the equator itself counts as N.
  CalcState.LatHemi = CalcState.Lat < 0 ? 'S' : 'N';
  CalcState.IsLat = true;
  MoveCursor(25, 10);
  WriteText("Latitude = ");
  WriteCoordinate(CalcState.Lat, CalcState.LatHemi, false);
  CalcState.Lon = ReadStoredLine(2);
  // Longitude is West positive, the reverse of the latitude test's sense: 72.5 is W, -72.5 is E,
  // and 0 counts as E.
  CalcState.LonHemi = CalcState.Lon <= 0 ? 'E' : 'W';
  CalcState.IsLat = false;
  MoveCursor(25, 11);
  WriteText("Longitude = ");
  WriteCoordinate(CalcState.Lon, CalcState.LonHemi, false);
  CalcState.Grid = ReadStoredGrid();
  // The values are already copied into CalcState, so the file is released before the question;
  // SetStoredLocation opens it afresh.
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
  // Reached after either answer. CalcState.Grid holds the square last read from the file, and its
  // centre now replaces the stored coordinates in Lat and Lon.
  GridToCentre();
  ShowGridBox();
}
