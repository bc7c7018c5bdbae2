/*
 * Keeps the user's location in a file and runs the screens that create, show and change it.
 * OpenStoredLocation loads the whole file into one static record and points CalcState.StoreFile at
 * it; the line readers take values from that record until CloseStoredLocation clears the pointer.
 * There is just one record, so uses of the file cannot overlap. The screens copy the values into
 * CalcState, where the grid and box functions pick them up.
 */
#include "screens/stored_location.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/program_exit.h"
#include "core/stored_file.h"
#include "screens/calc_state.h"
#include "screens/grid_box.h"
#include "screens/grid_entry.h"
#include "screens/grid_square.h"
#include "screens/hemisphere.h"
#include "screens/prompts.h"

namespace {

// The file as the current use read it; CalcState.StoreFile points here while the use lasts.
StoredLocationRecord g_open_file;

}  // namespace

void WriteStoredLocation(double lat, double lon, const std::string& grid) {
  const int status = SaveStoredFile(kStoredLocationFile, StoredLocationText(lat, lon, grid));
  if (status != 0) RuntimeError(status);
}

void OpenStoredLocation() {
  g_open_file = LoadStoredLocation(kStoredLocationFile);
  // With failed_line at 0 the failure belongs to no single line and ends the program here;
  // otherwise it waits until a reader reaches that line.
  if (g_open_file.status != 0 && g_open_file.failed_line == 0) RuntimeError(g_open_file.status);
  CalcState.StoreFile = &g_open_file;
}

void CloseStoredLocation() {
  CalcState.StoreFile = nullptr;
}

// A malformed line ends the program when the screen comes to read it, as a sequential read of the
// file would.
double ReadStoredLine(int line) {
  // StoreFile is null outside an open use, so OpenStoredLocation must have run.
  const StoredLocationRecord& file = *CalcState.StoreFile;
  if (file.status != 0 && file.failed_line == line) RuntimeError(file.status);
  return line == 1 ? file.lat : file.lon;
}

std::string ReadStoredGrid() {
  const StoredLocationRecord& file = *CalcState.StoreFile;
  if (file.status != 0 && file.failed_line == 3) RuntimeError(file.status);
  return file.grid;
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
  if (CalcState.Key != ascii::kEsc) WriteStoredLocation(CalcState.Lat, CalcState.Lon, CalcState.Grid.str());
  // Reading the file back shows what is really stored: after Esc that is the former location, and
  // it replaces any half-finished entry in Lat, Lon and Grid.
  OpenStoredLocation();
  ClearScreen();
  MoveCursor(20, 7);
  WriteText("Your coordinates are now set for:");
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
  AwaitAnswer("12");
  if (CalcState.Key == '1') CalcState.UseDms = true;
  // A blank choice puts "your" in the prompts, drops the Esc hint and selects hemisphere words, so
  // it must be set before the entry starts.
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
  // The letter is never blank on this screen: zero counts as North here and as East below, where
  // West is positive.
  CalcState.LatHemi = CalcState.Lat < 0 ? 'S' : 'N';
  CalcState.IsLat = true;
  MoveCursor(25, 10);
  WriteText("Latitude = ");
  WriteCoordinate(CalcState.Lat, CalcState.LatHemi, false);
  CalcState.Lon = ReadStoredLine(2);
  CalcState.LonHemi = CalcState.Lon <= 0 ? 'E' : 'W';
  CalcState.IsLat = false;
  MoveCursor(25, 11);
  WriteText("Longitude = ");
  WriteCoordinate(CalcState.Lon, CalcState.LonHemi, false);
  CalcState.Grid = ReadStoredGrid();
  // Closed before the question, because SetStoredLocation opens the file for its own use.
  CloseStoredLocation();
  GridDisplayForm(CalcState.Grid);
  MoveCursor(25, 12);
  WriteText("Grid Square = ");
  WriteGlyphs(CalcState.Field);
  MoveCursor(20, 14);
  WriteText("Do you want to change this? (Y/N) ");
  AwaitAnswer("YN");
  if (CalcState.Key == 'Y') SetStoredLocation();
  // The stored point is swapped for the centre of its square, which is what the box shows.
  GridToCentre();
  ShowGridBox();
}
