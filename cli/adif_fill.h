// What `gridcalc-cli adif` does to one ADIF record, whatever its form (ADI or ADX): where the two
// stations are, the distance and bearing between them as `distance` computes them, and what to write
// (or, with --check, what disagrees). The copiers of logs/ find the fields and splice the texts in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/point_text.h"
#include "cli/results.h"
#include "logs/adif_fields.h"

// The fields PlanAdifRecord reads (DISTANCE among them, which the copy replaces): an ADI reader need
// tell no other name.
inline constexpr AdifName kFillNameList[] = {
    AdifName::kCall,    AdifName::kMyGridsquare, AdifName::kMyGridsquareExt, AdifName::kMyLat,
    AdifName::kMyLon,   AdifName::kGridsquare,   AdifName::kGridsquareExt,   AdifName::kLat,
    AdifName::kLon,     AdifName::kVuccGrids,    AdifName::kDistance,        AdifName::kAntAz,
    AdifName::kAntPath,
};
inline constexpr AdifNameSet kFillNames(kFillNameList);

struct AdifOptions {
  bool overwrite = false;  // replace an existing DISTANCE
  bool bearing = false;    // fill ANT_AZ too
  bool check = false;      // compare instead of writing
  int decimals = 1;
  OutputFormat format = OutputFormat::kText;  // of the --check lines
  std::optional<CliPoint> from;               // the own station when the record has none
};

struct AdifRecordPlan {
  enum class Outcome {
    kFilled,       // DISTANCE written where there was none
    kReplaced,     // an existing DISTANCE replaced (--overwrite)
    kHadDistance,  // left as it was (perhaps given an ANT_AZ)
    kNoLocation,   // one of the stations has no location: copied unchanged
    kAntipodal,    // no single distance: copied unchanged
    kBad,          // a location that is no location: copied unchanged, reported
    kChecked,      // --check: compared
    kUnchecked,    // --check: nothing to compare
  };
  Outcome outcome = Outcome::kNoLocation;
  std::string distance;           // the DISTANCE to write, or empty
  std::string bearing;            // the ANT_AZ to add, or empty
  bool coarse = false;            // a 4- or 2-character square (or VUCC_GRIDS) placed a station
  bool cut_square = false;        // an _EXT made a square longer than 10 characters: read to 10
  bool unknown_location = false;  // kNoLocation: a station at N000 00.000 E000 00.000, the unknown one
  std::string fault;              // kBad: the field and what is wrong with it
  bool disagrees = false;
};

// What the plans of one log's records keep from one record to the next, so that what repeats is not
// computed again, with the same results: the point of the last own square (a log's records most often
// share it), and the distances and bearings of recent pairs of points.
struct AdifPlanMemo {
  std::string own_square;  // as the record gave it, with its extension
  CliPoint own_point;
  bool own_coarse = false;
  struct alignas(64) Pair {  // one cache line
    double from_lat, from_lon, to_lat, to_lon;
    double distance_km, bearing;
    CliPoint::Kind from_kind, to_kind;
    bool known = false;
    bool long_path;
    bool with_bearing;             // the bearing computed, not left 0
    bool answered, zero_distance;  // no refusal; refused as a zero distance
  };
  static constexpr std::size_t kPairSlots = 1024;           // a power of two: a slot is the hash's low bits
  std::vector<Pair> pairs = std::vector<Pair>(kPairSlots);  // by a hash of the pair
};

// Plans record `number` (counted from 1): with --check, the lines for its disagreements are appended
// to `check_lines`. `memo`, when given, is the log's.
AdifRecordPlan PlanAdifRecord(const AdifRecordValues& values, const AdifOptions& options, std::size_t number,
                              std::string& check_lines, AdifPlanMemo* memo = nullptr);

// Where a record's own station was, as the fill reads it: MY_GRIDSQUARE (finer with
// MY_GRIDSQUARE_EXT), else MY_LAT and MY_LON. True with the point; false with `fault` empty when the
// record does not say (N000 00.000 E000 00.000 included), or with the field and what is wrong with it.
bool OwnStationOf(const AdifRecordValues& values, CliPoint& point, std::string& fault);
// Where the worked station was, as the fill reads it: GRIDSQUARE (finer with GRIDSQUARE_EXT), else
// LAT and LON, else where the squares of VUCC_GRIDS meet; true and false as for OwnStationOf.
bool WorkedStationOf(const AdifRecordValues& values, CliPoint& point, std::string& fault);

// The counts for the summary, and the messages for bad records.
class AdifSummary {
 public:
  // Notes the plan of record `number`; a bad one's message goes to `err` now.
  void Add(const AdifRecordPlan& plan, std::size_t number, std::FILE* err);
  // A record the reader could not read.
  void AddUnreadable(std::size_t number, std::string_view field, std::string_view fault, std::FILE* err);
  // `bearing`: ANT_AZ was asked for, and its count is shown.
  void Write(std::FILE* err, bool check, bool bearing) const;
  bool any_bad() const { return bad_ > 0; }
  bool any_disagreeing() const { return disagreeing_ > 0; }

 private:
  std::size_t read_ = 0, filled_ = 0, replaced_ = 0, had_distance_ = 0, no_location_ = 0, coarse_ = 0,
              antipodal_ = 0, bad_ = 0, checked_ = 0, disagreeing_ = 0, unknown_location_ = 0,
              cut_square_ = 0, bearings_ = 0;
};
