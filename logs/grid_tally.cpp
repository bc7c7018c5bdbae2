/*
 * Tallies worked and confirmed squares and fields for each column, a band or satellite. Add either
 * counts a contact in its column at once or, while the award rule is pending, holds it under its
 * operating place. ApplyAwardRule then merges the places that the rule keeps into the columns and
 * lists the others as left out, so counts read before it lack the held contacts.
 */
#include "logs/grid_tally.h"

#include <algorithm>

#include "core/four_character_squares.h"
#include "core/geodesic.h"

namespace {

// Set on every marked square, so that 0 means not worked and a square without a confirmation still
// differs from it.
constexpr std::uint8_t kWorkedFlag = 0x80;

}  // namespace

std::string_view TallyColumnName(std::size_t column) {
  return column == kSatelliteColumn ? std::string_view("SAT") : AdifBands()[column].name;
}

std::optional<std::size_t> TallyColumnNamed(std::string_view name) {
  if (name.size() == 3 && (name[0] == 'S' || name[0] == 's') && (name[1] == 'A' || name[1] == 'a') &&
      (name[2] == 'T' || name[2] == 't'))
    return kSatelliteColumn;
  return AdifBandNamed(name);
}

// Decodes the steps between a place's records, seven bits a byte, lowest first, the high bit set
// while more bytes follow. Bytes 05 01 A6 02 are steps 5, 1 and 38 + 2 * 128 = 294, thus records
// 5, 6 and 300, returned as runs 5-6 and 300-300.
std::vector<RecordRun> GridTally::RunsOf(const PlaceTally& tally) {
  std::vector<RecordRun> runs;
  std::size_t record = 0, step = 0;
  int shift = 0;
  for (std::uint8_t byte : tally.record_steps) {
    step |= static_cast<std::size_t>(byte & 0x7f) << shift;
    shift += 7;
    if (byte & 0x80) continue;
    record += step;
    if (!runs.empty() && runs.back().second + 1 == record)
      runs.back().second = record;
    else
      runs.emplace_back(record, record);
    step = 0;
    shift = 0;
  }
  return runs;
}

// The flags are ORed in, so a later contact without a confirmation never clears an earlier one.
// The array is allocated at the column's first square; the readers take an empty one as nothing
// worked.
void GridTally::MarkSquare(Column& column, int square, std::uint8_t flags) {
  if (column.squares.empty()) column.squares.assign(kSquareCount, 0);
  column.squares[static_cast<std::size_t>(square)] |= flags;
  MarkField(column, FieldOfSquare(square));
}

void GridTally::MarkField(Column& column, int field) {
  if (column.fields.empty()) column.fields.assign(kFieldCount, false);
  column.fields[static_cast<std::size_t>(field)] = true;
}

void GridTally::Add(std::size_t record, std::size_t column, const WorkedSquares& squares,
                    std::uint8_t confirmations, const std::optional<OperatingPlace>& place) {
  if (!squares.located() || column >= kTallyColumns) return;
  const std::uint8_t flags = kWorkedFlag | (confirmations & kAnyConfirmation);
  if (track_places_ && place) {
    PlaceTally& tally = places_[column][{place->lat, place->lon}];
    // Zero contacts means the map has just created this entry. The count goes on from the one in
    // the place passed in, which should therefore be 0.
    if (tally.place.contacts == 0) {
      tally.place = *place;
      tally.first_record = record;
    }
    ++tally.place.contacts;
    // Records should come in ascending order: the subtraction is unsigned, so a lower number would
    // wrap to a huge step of many bytes.
    for (std::size_t step = record - tally.last_record;; step >>= 7) {
      const auto low = static_cast<std::uint8_t>(step & 0x7f);
      if (step < 0x80) {
        tally.record_steps.push_back(low);
        break;
      }
      tally.record_steps.push_back(low | 0x80);
    }
    tally.last_record = record;
    // Held back from the column until the rule has judged the place. Repeated fields do no harm,
    // as marking one twice changes nothing.
    if (award_) {
      for (std::size_t i = 0; i < squares.count; ++i)
        tally.squares[squares.squares[i]] |= flags;
      if (squares.field >= 0) tally.fields.push_back(squares.field);
      return;
    }
  }
  Column& counts = columns_[column];
  ++counts.contacts;
  // Counted although no place was there to test against the award's distance.
  if (award_) ++unchecked_[column];
  for (std::size_t i = 0; i < squares.count; ++i)
    MarkSquare(counts, squares.squares[i], flags);
  if (squares.field >= 0) MarkField(counts, squares.field);
}

// Call after the last Add: once award_ is cleared, further contacts go straight into the columns,
// untested. The places are passed on with the station first, if given, then by most contacts, ties
// going to the earlier first record.
void GridTally::ApplyAwardRule(const std::optional<OperatingPlace>& station) {
  if (!award_) return;
  for (std::size_t column = 0; column < kTallyColumns; ++column) {
    if (places_[column].empty()) continue;
    std::vector<PlaceTally*> tallies;
    for (auto& [key, tally] : places_[column])
      tallies.push_back(&tally);
    std::sort(tallies.begin(), tallies.end(), [](const PlaceTally* a, const PlaceTally* b) {
      return a->place.contacts != b->place.contacts ? a->place.contacts > b->place.contacts
                                                    : a->first_record < b->first_record;
    });
    std::vector<OperatingPlace> places;
    if (station) places.push_back(*station);
    for (const PlaceTally* tally : tallies)
      places.push_back(tally->place);
    const VuccAwardBand* award = VuccAwardBandOf(TallyColumnName(column));
    // A column without an award band keeps all its places.
    const std::vector<bool> kept =
        award ? PlacesWithinRule(places, award->apart_km) : std::vector<bool>(places.size(), true);
    // The station takes index 0 of kept when given, which shifts the tallies by one.
    const std::size_t offset = station ? 1 : 0;
    for (std::size_t i = 0; i < tallies.size(); ++i) {
      const PlaceTally& tally = *tallies[i];
      if (!kept[i + offset]) {
        const DistanceBearingAnswer apart =
            FindDistanceBearing(places.front().lat, places.front().lon, tally.place.lat, tally.place.lon);
        // The distance is measured from the first place in the list and is 0 when it cannot be
        // computed.
        left_out_.push_back({column, tally.place, places.front(),
                             apart.refusal == Refusal::kNone ? apart.result.distance_km : 0, RunsOf(tally)});
        continue;
      }
      Column& counts = columns_[column];
      counts.contacts += tally.place.contacts;
      for (const auto& [square, flags] : tally.squares)
        MarkSquare(counts, square, flags);
      for (int field : tally.fields)
        MarkField(counts, field);
    }
  }
  award_ = false;  // applied once; MostUsedPlace still reads the places
}

// A square counts as confirmed when it has at least one of the confirmations asked for, not
// necessarily all of them.
SquareCounts GridTally::CountsOf(std::size_t column, std::uint8_t confirmations) const {
  SquareCounts counts;
  const Column& tally = columns_[column];
  counts.contacts = tally.contacts;
  for (std::uint8_t flags : tally.squares) {
    if (flags == 0) continue;
    ++counts.squares_worked;
    if ((flags & confirmations) != 0) ++counts.squares_confirmed;
  }
  counts.fields_worked = static_cast<std::size_t>(std::count(tally.fields.begin(), tally.fields.end(), true));
  return counts;
}

bool GridTally::Worked(std::size_t column, int square) const {
  const Column& tally = columns_[column];
  return !tally.squares.empty() && tally.squares[static_cast<std::size_t>(square)] != 0;
}

bool GridTally::Confirmed(std::size_t column, int square, std::uint8_t confirmations) const {
  const Column& tally = columns_[column];
  return !tally.squares.empty() && (tally.squares[static_cast<std::size_t>(square)] & confirmations) != 0;
}

// Adds up each place over all columns, so 10 contacts on one band and 5 on another beat 12 on a
// single band. Places the award rule left out count too; the result is empty when no place was
// tracked.
std::optional<OperatingPlace> GridTally::MostUsedPlace() const {
  std::map<std::pair<double, double>, std::pair<std::size_t, std::size_t>> totals;  // contacts, first record
  for (const auto& column : places_)
    for (const auto& [key, tally] : column) {
      // An existing entry keeps its values here, hence the minimum taken below for the first
      // record.
      auto [entry, added] = totals.try_emplace(key, 0, tally.first_record);
      entry->second.first += tally.place.contacts;
      entry->second.second = std::min(entry->second.second, tally.first_record);
    }
  std::optional<OperatingPlace> best;
  std::size_t best_contacts = 0, best_first = 0;
  for (const auto& [key, total] : totals)
    if (!best || total.first > best_contacts || (total.first == best_contacts && total.second < best_first)) {
      best = OperatingPlace{key.first, key.second, total.first};
      best_contacts = total.first;
      best_first = total.second;
    }
  return best;
}
