// What gridcalc-cli computes for one request and how it writes it: as text for people, as tab-separated
// fields or as one JSON object a line for programs. Every number is the screens' own text (the same
// rounding, the same decimals), so the two faces show the same digits.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/point_text.h"
#include "core/contest_rule.h"
#include "core/geodesic.h"

enum class OutputFormat { kText, kTsv, kJson };

struct OutputStyle {
  OutputFormat format = OutputFormat::kText;
  bool dms = false;  // coordinates as degrees:minutes:seconds and a hemisphere letter
};

// The square as the screens show it: the letters after the fourth character in lower case (FN31pr).
std::string SquareDisplayForm(std::string_view square);

// The square of a point, `characters` long. The point is limited first as option 5 limits it (a
// latitude of 90 just inside the pole, 180 West or East just inside the western side of the 180th
// meridian); lon West positive.
// The cells are decided from the typed digits where the point was typed (see CliPoint).
std::string SquareOfPoint(const CliPoint& point, int characters);

struct DistanceOptions {
  bool exact = false;               // GeographicLib's exact geodesic for every pair
  bool long_path = false;           // the other way round too
  std::optional<ContestRule> rule;  // a contest's distance and points too
};

struct DistanceResult {
  CliPoint from, to;
  DistanceBearingAnswer answer;  // the refusal, or the result and the method that gave it
  bool zero_distance = false;    // for a refusal: a zero distance rather than antipodal points
  bool long_path_asked = false;
  bool has_long_path = false;
  DistanceBearing long_path;
  // With a contest rule: its score of the two locators (each point's 6-character square, or the square
  // as given cut to 6 characters). A rule scores a pair the ellipsoid refuses (the same square).
  std::optional<ContestRule> rule;
  ContestScore score;
};

// The distance as the report computes it (coordinates at -180 West taken as 180, as the screens do):
// the refusals, the formula, and the exact geodesic near the antipode; the exact geodesic for every
// pair when asked; and the long path when asked.
//
// The long path goes the other way round: the geodesic through both points that leaves point 1 nearest
// the reversed bearing (LongPathOf).
DistanceResult ComputeDistance(CliPoint from, CliPoint to, const DistanceOptions& options);

// The longitude ComputeDistance computes with: the coordinate options keep either side of the 180th
// meridian as West, so coordinates at -180 West are taken as 180.
inline double ComputedLongitude(const CliPoint& point) {
  return point.kind == CliPoint::Kind::kCoordinates && point.lon == -180 ? 180 : point.lon;
}

// The message for a refused pair.
std::string RefusalMessage(const DistanceResult& result);
// Whether the pair has a result line: the ellipsoid answered it, or with a rule the rule scored it.
inline bool Answered(const DistanceResult& result) {
  return result.rule ? result.score.valid : result.answer.refusal == Refusal::kNone;
}
// Why the pair has no result line, or "" when it has one (Answered): the ellipsoid's refusal without a
// rule, or locators the rule cannot score.
std::string UnansweredMessage(const DistanceResult& result);
// "formula", or "exact" for GeographicLib's geodesic (asked for, or near the antipode).
const char* MethodName(const DistanceResult& result);

// One band's line of `grids`: the squares a log has worked there, and with --missing the nearest of
// those it has not.
struct MissingSquare {
  std::string square;  // four characters
  double km = 0;
  double bearing = 0;  // NaN when the station stands on the square's very centre
};
struct GridBandRow {
  std::string band;  // as ADIF writes it, or "SAT"
  std::size_t squares_worked = 0, squares_confirmed = 0, fields_worked = 0;
  int threshold = 0;  // the award's squares, or 0 without --award
  std::size_t needed = 0;
  bool missing_asked = false;
  std::vector<MissingSquare> missing;  // nearest first
};
// What every line of one `grids` run shows.
struct GridsLayout {
  bool award = false;
  std::string confirmed_by;  // "any", "lotw", "card" or "eqsl"
  double missing_km = 0;     // with --missing
};

// The results in one --format: one writer for each format, chosen once (MakeResultWriter). Each call
// appends whole lines to `out`.
class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  ResultWriter(const ResultWriter&) = delete;
  ResultWriter& operator=(const ResultWriter&) = delete;

  // The square of a point (lon West positive), `square` as GridOfPoint gives it.
  void Square(std::string& out, double lat, double lon, std::string_view square) const;
  // The centre and the four edges of a square (upper case, 2 to 10 characters), as the grid square box
  // shows them: 1 decimal for 2 and 4 characters, 6 for longer squares.
  void Centre(std::string& out, std::string_view square) const;
  // One line for a distance, or for a refused pair its error line. `line` is the batch input line (0
  // outside a batch), which JSON carries.
  void Distance(std::string& out, const DistanceResult& result, std::size_t line) const;
  // The bands of `grids`: for people a table under one header, with each band's missing squares
  // below its line; tsv a line a band (and one a missing square after it); JSON an object a band.
  void GridBands(std::string& out, const std::vector<GridBandRow>& rows, const GridsLayout& layout) const;
  // The result line for a batch input line that could not be answered. The message may quote the
  // line: text and tsv show it escaped for a terminal (EscapedForTerminal), JSON as JSON escapes it.
  virtual void Error(std::string& out, std::size_t line, std::string_view message) const = 0;

 protected:
  // What every format writes of a square's box, formed once.
  struct Box;

  explicit ResultWriter(const OutputStyle& style) : style_(style) {}

  virtual void WriteSquare(std::string& out, double lat, double lon, const std::string& display) const = 0;
  virtual void WriteCentre(std::string& out, const Box& box) const = 0;
  // An answered pair.
  virtual void WriteDistance(std::string& out, const DistanceResult& result, std::size_t line) const = 0;
  virtual void WriteGridBands(std::string& out, const std::vector<GridBandRow>& rows,
                              const GridsLayout& layout) const = 0;

  const OutputStyle style_;
};

// The writer of `style.format`.
std::unique_ptr<ResultWriter> MakeResultWriter(const OutputStyle& style);
