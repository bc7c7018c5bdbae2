/*
 * Takes the two points from CalcState, has the distance and both bearings computed, and shows
 * either the report or the reason for refusing. The report has two layouts, coordinates or grid
 * squares, chosen by the menu key. In the grid layout CalcState.Field carries the text to be
 * written, so the order of the calls matters.
 */
#include "screens/distance_report.h"

#include <cstdint>

#include "console/console.h"
#include "core/geodesic.h"
#include "core/number_text.h"
#include "screens/calc_state.h"
#include "screens/grid_entry.h"
#include "screens/hemisphere.h"
#include "screens/prompts.h"

namespace {

void ShowRefusal(bool coincident) {
  ClearScreen();
  if (coincident) {
    MoveCursor(12, 10);
    WriteText("The distance is zero!  Cannot compute bearings.");
  } else {
    MoveCursor(20, 10);
    WriteText("Cannot compute antipodal distances!");
  }
  MoveCursor(20, 12);
  WriteText("Press any key to return to menu...");
  ReadKeyChar();
}

// One point of the coordinate form, each coordinate with its own hemisphere.
void WriteQth(double lat, double lon) {
  SetLatHemi(lat);
  SetLonHemi(lon);
  WritePoint(lat, lon, true);
}

void WriteBearing(double bearing) {
  WriteText(" = ");
  WriteFixed(bearing, 1, 2);
  WriteText(" degrees");
}

void ShowReport(const DistanceBearing& result) {
  const bool coordinates = CalcState.Choice == '2' || CalcState.Choice == '4';
  // Leaves grid A's text in CalcState.Field for the "From" below; each later call replaces it, so
  // a text must be written before the next is prepared.
  GridDisplayForm(CalcState.GridA);
  // This position serves the grid layout; the coordinate one clears the screen and places its own
  // lines.
  MoveCursor(26, 7);
  if (coordinates) {
    ClearScreen();
    MoveCursor(21, 6);
    WriteText("QTH #1 = ");
    WriteQth(CalcState.Lat1, CalcState.Lon1);
    MoveCursor(21, 7);
    WriteText("QTH #2 = ");
    WriteQth(CalcState.Lat2, CalcState.Lon2);
  } else {
    // The grid entry leaves a blank screen behind; this form writes onto it.
    WriteText("From ");
    WriteGlyphs(CalcState.Field);
    WriteText(" to ");
    GridDisplayForm(CalcState.GridB);
    WriteGlyphs(CalcState.Field);
    WriteText(":");
  }

  MoveCursor(16, 9);
  WriteText("Distance = ");
  WriteFixed(result.distance_km, 1, 3);
  WriteText(" km (");
  WriteFixed(result.distance_km / kKmPerMile, 1, 3);
  WriteText(" miles)");

  if (coordinates) {
    MoveCursor(13, 10);
    WriteText("Bearing from QTH #1 to QTH #2");
    WriteBearing(result.bearing12);
    MoveCursor(13, 11);
    WriteText("Bearing from QTH #2 to QTH #1");
    WriteBearing(result.bearing21);
  } else {
    MoveCursor(15, 10);
    // The heading left grid B in the field, so grid A has to be prepared again. The second bearing
    // line then starts with B, still in place from the first.
    GridDisplayForm(CalcState.GridA);
    WriteText("Bearing from ");
    WriteGlyphs(CalcState.Field);
    WriteText(" to ");
    GridDisplayForm(CalcState.GridB);
    WriteGlyphs(CalcState.Field);
    WriteBearing(result.bearing12);
    MoveCursor(15, 11);
    WriteText("Bearing from ");
    WriteGlyphs(CalcState.Field);
    WriteText(" to ");
    GridDisplayForm(CalcState.GridA);
    WriteGlyphs(CalcState.Field);
    WriteBearing(result.bearing21);
  }
  PressAnyKey();
}

}  // namespace

void ShowDistanceBearing() {
  const DistanceBearingAnswer answer =
      FindDistanceBearing(CalcState.Lat1, CalcState.Lon1, CalcState.Lat2, CalcState.Lon2);
  // The result is used only when nothing was refused.
  if (answer.refusal == Refusal::kNone) {
    ShowReport(answer.result);
    return;
  }
  ShowRefusal(RefusedAsZeroDistance(answer.refusal));
}
