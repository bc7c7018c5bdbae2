/*
 * Asks for a latitude or a longitude with one set of functions, driven by a table of the
 * differences between the two screens. EnterOnGlobe repeats EnterCoordinate until the value is in
 * range or Esc is pressed; EnterCoordinate draws the prompt and hands over to the decimal or the
 * degrees/minutes/seconds reader. Both readers take their text from CalcState.Field after
 * EditNumber and store the result twice: as a double and as an exact value made from the typed
 * text. After Esc neither is stored, so the old coordinate remains.
 */
#include "screens/lat_lon_entry.h"

#include <cmath>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "core/exact_degrees.h"
#include "core/number_text.h"
#include "screens/calc_state.h"
#include "screens/edit_number.h"
#include "screens/prompts.h"

namespace {

// Everything in which the latitude and the longitude screens differ.
struct CoordinateScreen {
  bool is_lat;
  int prompt_row_dms;
  int prompt_row_decimal;
  std::string_view name;          // the prompt's word for the coordinate
  std::string_view decimal_tail;  // how to type the negative hemisphere
  int degrees_row;                // minutes and seconds follow on the next two rows
  std::string_view degrees_label;
  std::string_view degrees_filler;
  bool fills_empty_seconds;
  // Pointers to members let the same code store into Lat and LatTyped or into Lon and LonTyped.
  double CalcStateRecord::*value;
  ExactDegrees CalcStateRecord::*typed;
};

constexpr CoordinateScreen kLatitude{true,
                                     6,
                                     9,
                                     " latitude in ",
                                     " (- for South): ",
                                     8,
                                     "Degrees:       (- for South)",
                                     "00",
                                     true,
                                     &CalcStateRecord::Lat,
                                     &CalcStateRecord::LatTyped};

constexpr CoordinateScreen kLongitude{false,
                                      13,
                                      11,
                                      " longitude in ",
                                      " (- for East): ",
                                      15,
                                      "Degrees:        (- for East)",
                                      "000",
                                      false,
                                      &CalcStateRecord::Lon,
                                      &CalcStateRecord::LonTyped};

constexpr int kLabelColumn = 30;
// The labels "Minutes: " and "Seconds: " are nine characters long, so a field starts at 30 + 9 =
// 39.
constexpr int kFieldColumn = 39;

void WritePrompt(const CoordinateScreen& screen) {
  const std::uint8_t choice = CalcState.Choice;
  WriteText("Enter");
  if (choice == '8' || choice == ' ') WriteText(" your");
  if (choice == '2') WriteText(" a");
  if (choice == '4') {
    WriteText(" QTH #");
    WriteBright(std::to_string(CalcState.QthNo));
  }
  WriteText(screen.name);
  if (CalcState.UseDms) {
    WriteText("DD:MM:SS format: ");
  } else {
    WriteText("decimal degrees");
    WriteText(screen.decimal_tail);
  }
}

void DrawPrompt(const CoordinateScreen& screen) {
  if (screen.is_lat) {
    // FirstRunSetup sets the choice to a blank, and that entry is shown without the Esc hint.
    if (CalcState.Choice != ' ') ShowEscHint();
  } else if (CalcState.Choice == '4') {
    // The latitude prompt's point number goes back to normal now that its field is done.
    MoveCursor(12, CalcState.UseDms ? kLatitude.prompt_row_dms : kLatitude.prompt_row_decimal);
    // The text "Enter QTH #" fills eleven columns, which puts the number in column 12.
    WriteInt(CalcState.QthNo);
  }
  MoveCursor(1, CalcState.UseDms ? screen.prompt_row_dms : screen.prompt_row_decimal);
  // The longitude may be asked for again over an earlier attempt.
  if (!screen.is_lat) ClearToLineEnd();
  WritePrompt(screen);
}

void DrawLabels(const CoordinateScreen& screen) {
  MoveCursor(kLabelColumn, screen.degrees_row);
  WriteText(screen.degrees_label);
  MoveCursor(kLabelColumn, screen.degrees_row + 1);
  // A repeated longitude entry is drawn over the last one: the degrees label blanks the old number
  // with its own spaces, while these shorter labels need the rest of the line cleared.
  if (!screen.is_lat) ClearToLineEnd();
  WriteText("Minutes: ");
  MoveCursor(kLabelColumn, screen.degrees_row + 2);
  if (!screen.is_lat) ClearToLineEnd();
  WriteText("Seconds: ");
}

int FieldLength() {
  return static_cast<int>(CalcState.Field.size());
}

// The next field goes under the start of the one just typed; an empty field has its filler there.
void PlaceNextField(int column, int row) {
  MoveCursor(column, row);
  // With empty degrees of latitude the filler "00" moves the cursor to column 41, and stepping
  // back 2 gives 39; the longitude's "000" moves it to 42 and gives 40, under the last two zeros.
  if (CalcState.Field.empty()) MoveCursor(CursorColumn() - 2, row);
}

void EnterDecimal(const CoordinateScreen& screen) {
  EditNumber();
  if (CalcState.Key == ascii::kEsc) return;
  if (CalcState.Field.empty()) WriteText(screen.degrees_filler);
  CalcState.*screen.value = ParseNumber(CalcState.Field);
  CalcState.*screen.typed = ExactDegreesOfText(CalcState.Field, CalcState.*screen.value);
}

void EnterDms(const CoordinateScreen& screen) {
  DrawLabels(screen);
  const int minutes_row = screen.degrees_row + 1;
  const int seconds_row = screen.degrees_row + 2;

  MoveCursor(kFieldColumn, screen.degrees_row);
  EditNumber();
  if (CalcState.Key == ascii::kEsc) return;
  CalcState.Deg = ParseNumber(CalcState.Field);
  // The next EditNumber call reuses Field, so the text is copied for the exact value below.
  const std::string degrees_text = CalcState.Field.str();
  // A typed "-0" gives degrees that are not below zero, so for 0 degrees 30 minutes South only the
  // text still shows the sign.
  const bool minus_typed = !CalcState.Field.empty() && CalcState.Field[0] == '-';
  if (CalcState.Field.empty()) WriteText(screen.degrees_filler);
  CalcState.InMinSec = true;
  // A negative value leaves its sign out of the column under the digits.
  PlaceNextField(CursorColumn() - FieldLength() + (CalcState.Deg < 0 ? 1 : 0), minutes_row);

  EditNumber();
  if (CalcState.Key == ascii::kEsc) return;
  CalcState.Min = ParseNumber(CalcState.Field);
  const std::string minutes_text = CalcState.Field.str();
  if (CalcState.Field.empty()) WriteText("00");
  PlaceNextField(CursorColumn() - FieldLength(), seconds_row);

  EditNumber();
  if (CalcState.Key == ascii::kEsc) return;
  CalcState.Sec = ParseNumber(CalcState.Field);
  // Only the display is filled in; Sec has already been parsed.
  if (CalcState.Field.empty() && screen.fills_empty_seconds) WriteText("00");

  CalcState.*screen.value = DegreesFromDms(CalcState.Deg, CalcState.Min, CalcState.Sec, minus_typed);
  CalcState.*screen.typed =
      ExactDegreesOfDms(degrees_text, minutes_text, CalcState.Field, minus_typed, CalcState.*screen.value);
}

void EnterCoordinate(const CoordinateScreen& screen) {
  CalcState.IsLat = screen.is_lat;
  CalcState.InMinSec = false;
  DrawPrompt(screen);
  if (CalcState.UseDms) {
    EnterDms(screen);
  } else {
    EnterDecimal(screen);
  }
}

bool EnterOnGlobe(const CoordinateScreen& screen, double limit, void (*before_each)()) {
  // The limits themselves are accepted: a latitude of 90 passes, 90.5 is asked for again.
  do {
    if (before_each != nullptr) before_each();
    EnterCoordinate(screen);
    // Tested before the range, since after Esc the value is still that of an earlier entry.
    if (CalcState.Key == ascii::kEsc) return false;
  } while (std::fabs(CalcState.*screen.value) > limit);
  return true;
}

}  // namespace

bool EnterLatitudeOnGlobe(void (*before_each)()) {
  return EnterOnGlobe(kLatitude, 90, before_each);
}

bool EnterLongitudeOnGlobe(void (*before_each)()) {
  return EnterOnGlobe(kLongitude, 180, before_each);
}

void EnterLatitude() {
  EnterCoordinate(kLatitude);
}

void EnterLongitude() {
  EnterCoordinate(kLongitude);
}
