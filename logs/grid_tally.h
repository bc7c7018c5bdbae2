// The squares a log has worked and had confirmed, band by band, with satellite contacts a column of
// their own (as the VUCC award counts them), each square once however often it was worked; and, for
// the award, which contacts keep to its rule on where the operator stood.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/vucc_award.h"
#include "logs/adif_band.h"
#include "logs/worked_squares.h"

// How a contact was confirmed: bits, any together.
enum Confirmation : std::uint8_t { kLotwConfirmed = 1, kCardConfirmed = 2, kEqslConfirmed = 4 };
inline constexpr std::uint8_t kAnyConfirmation = kLotwConfirmed | kCardConfirmed | kEqslConfirmed;

// A column of the tally: an ADIF band by its index in AdifBands(), or the satellite column after them.
inline constexpr std::size_t kSatelliteColumn = kAdifBandCount;
inline constexpr std::size_t kTallyColumns = kAdifBandCount + 1;
// "6m", "70cm", ..., or "SAT".
std::string_view TallyColumnName(std::size_t column);
// The column written so (a band in any case, or SAT), or nothing.
std::optional<std::size_t> TallyColumnNamed(std::string_view name);

struct SquareCounts {
  std::size_t contacts = 0;
  std::size_t squares_worked = 0;
  std::size_t squares_confirmed = 0;  // by the confirmations asked for
  std::size_t fields_worked = 0;
};

// Consecutive record numbers, first to last.
using RecordRun = std::pair<std::size_t, std::size_t>;

class GridTally {
 public:
  // `award`: the contacts are kept apart by the place they were made from until ApplyAwardRule.
  // `places`: the places are noted for MostUsedPlace (always with `award`).
  explicit GridTally(bool award = false, bool places = false)
      : award_(award), track_places_(award || places) {}

  // Record `record` (counted from 1) worked `squares` in `column`, confirmed as `confirmations` says,
  // from `place` (the station's own location, or none).
  void Add(std::size_t record, std::size_t column, const WorkedSquares& squares, std::uint8_t confirmations,
           const std::optional<OperatingPlace>& place);

  // The award: in each column the places of its contacts are measured from `station` when given,
  // else from the place of the most contacts (the earliest of equals), by the award's limit for the
  // column (VuccAwardBandOf); the contacts of places beyond it no longer count and are left_out().
  // Columns the award does not have keep every contact.
  void ApplyAwardRule(const std::optional<OperatingPlace>& station);

  SquareCounts CountsOf(std::size_t column, std::uint8_t confirmations = kAnyConfirmation) const;
  bool Worked(std::size_t column, int square) const;
  bool Confirmed(std::size_t column, int square, std::uint8_t confirmations = kAnyConfirmation) const;

  // The contacts of a place beyond the award's limit.
  struct LeftOut {
    std::size_t column = 0;
    OperatingPlace place;
    OperatingPlace first;  // the place the others were measured from
    double km_from_first = 0;
    std::vector<RecordRun> records;
  };
  const std::vector<LeftOut>& left_out() const { return left_out_; }
  // Contacts counted for the award with no place to check the rule by.
  std::size_t unchecked(std::size_t column) const { return unchecked_[column]; }

  // The place most contacts were made from (the earliest of equals), or none (places not noted, or
  // no contact had one).
  std::optional<OperatingPlace> MostUsedPlace() const;

 private:
  struct Column {
    std::vector<std::uint8_t> squares;  // one flag byte a square: worked (0x80) and Confirmation bits
    std::vector<bool> fields;
    std::size_t contacts = 0;
  };
  // The contacts of one place in one column, before the rule decides whether they count.
  struct PlaceTally {
    OperatingPlace place;
    std::size_t first_record = 0;
    // The record numbers, each as its step from the one before (from 0) in 7-bit groups, low first,
    // the high bit set on all but the last: a byte a contact where contacts follow closely, so that
    // the records of every place can be named at the end without the memory a list of them takes.
    std::vector<std::uint8_t> record_steps;
    std::size_t last_record = 0;
    std::map<int, std::uint8_t> squares;
    std::vector<int> fields;
  };

  static std::vector<RecordRun> RunsOf(const PlaceTally& tally);
  static void MarkSquare(Column& column, int square, std::uint8_t flags);
  static void MarkField(Column& column, int field);

  bool award_;
  bool track_places_;
  Column columns_[kTallyColumns];
  std::map<std::pair<double, double>, PlaceTally> places_[kTallyColumns];
  std::size_t unchecked_[kTallyColumns] = {};
  std::vector<LeftOut> left_out_;
};
