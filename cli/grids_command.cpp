// gridcalc-cli grids: the grid squares a log has worked and had confirmed, band by band, satellites
// apart; with --award vucc the award's credits, what is still needed and its rules on the contacts;
// with --missing the nearest squares not yet worked. The log is read, never written.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/adif_fill.h"
#include "cli/command.h"
#include "cli/point_arguments.h"
#include "core/four_character_squares.h"
#include "core/grid_arithmetic.h"
#include "core/number_text.h"
#include "core/vucc_award.h"
#include "logs/adi_copy.h"
#include "logs/adx_copy.h"
#include "logs/grid_tally.h"

namespace {

// Bytes read ahead to tell ADX from ADI. They are gone from the stream by then, so Run hands the
// same bytes to the copy function that reads on.
constexpr std::size_t kHeadBytes = 4096;
// Half the earth's meridian, rounded up: every square lies within it.
constexpr double kLongestKm = 20004;
// VUCC credits no contact before this day (rule 2).
constexpr std::string_view kFirstVuccDate = "19830101";

// The log is only read.
class NoSink : public AdifSink {
 public:
  bool Write(std::string_view) override { return true; }
};

// The result is a view into text, so it lasts only as long as the caller's characters. For " 2m "
// first is 1 and the last non-blank is 2, giving a length of 2; a text of blanks gives an empty
// view.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::optional<std::string_view> Given(const AdifRecordValues& values, AdifName name) {
  const std::optional<std::string_view> value = values.Get(name);
  if (!value || Trimmed(*value).empty()) return std::nullopt;
  return Trimmed(*value);
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  return quoted.append(text).append(1, '"');
}

// A QSL field saying the confirmation came: Y, or V (verified, which older logs write).
bool Received(const AdifRecordValues& values, AdifName name) {
  const std::optional<std::string_view> value = Given(values, name);
  return value && value->size() == 1 &&
         ((*value)[0] == 'Y' || (*value)[0] == 'y' || (*value)[0] == 'V' || (*value)[0] == 'v');
}

// Joins the sources with OR, so a contact confirmed by LoTW and by card carries both marks. Which
// of them count is settled later, when Run passes options.confirmed to CountsOf.
std::uint8_t ConfirmationsOf(const AdifRecordValues& values) {
  return static_cast<std::uint8_t>((Received(values, AdifName::kLotwQslRcvd) ? kLotwConfirmed : 0) |
                                   (Received(values, AdifName::kQslRcvd) ? kCardConfirmed : 0) |
                                   (Received(values, AdifName::kEqslQslRcvd) ? kEqslConfirmed : 0));
}

// "3-4, 7, 12"
std::string RecordsText(const std::vector<RecordRun>& runs) {
  std::string text;
  for (const RecordRun& run : runs) {
    if (!text.empty()) text += ", ";
    text += std::to_string(run.first);
    if (run.second != run.first) text += "-" + std::to_string(run.second);
  }
  return text;
}

std::string PlaceText(const OperatingPlace& place) {
  return SquareDisplayForm(GridOfPoint(GridLatitudeLimited(place.lat), GridLongitudeLimited(place.lon), 6));
}

// The settled choices of one run. The handler keeps a reference, so this must outlive it;
// confirmed is used by Run alone, when it counts the squares.
struct GridsOptions {
  std::optional<std::size_t> column;  // --band; all bands when none
  std::string mode;                   // --mode, or "" for every mode
  std::uint8_t confirmed = kAnyConfirmation;
  bool award = false;
  std::optional<OperatingPlace> from;
};

// Each record's band and squares, into the tally; bad records named as they come.
class GridsHandler : public AdifRecordHandler {
 public:
  GridsHandler(const GridsOptions& options, std::FILE* err, bool note_places)
      : options_(options), err_(err), note_places_(note_places), tally_(options.award, note_places) {}

  // Each record that comes here adds to one of elsewhere_, bad_, before_award_ or counted_, so
  // that these add up to read_. The mode filter comes first: a contact in another mode is passed
  // over even if its band or square is faulty. Every path returns an empty edit, as the log is not
  // changed.
  AdifEdit Record(std::size_t number, const AdifRecordValues& values) override {
    ++read_;
    if (!options_.mode.empty() && !ModeIs(values)) {
      ++elsewhere_;
      return {};
    }
    std::string fault;
    const std::optional<std::size_t> column = ColumnOf(values, fault);
    // Checked before the --band filter: a record whose band cannot be told is bad even when one
    // band was asked for, since it might belong there.
    if (!column) return Bad(number, fault);
    // Under the award, contacts on bands without a VUCC award count as on other bands. Run relies
    // on this when it uses the award band of a left-out place without a null test.
    if ((options_.column && *column != *options_.column) ||
        (options_.award && !VuccAwardBandOf(TallyColumnName(*column)))) {
      ++elsewhere_;
      return {};
    }
    const WorkedSquares squares =
        WorkedSquaresOf(values.Get(AdifName::kGridsquare), values.Get(AdifName::kVuccGrids),
                        values.Get(AdifName::kLat), values.Get(AdifName::kLon));
    if (!squares.located()) return Bad(number, squares.fault);
    // Where the contact was made from: only the award's rule and the station of --missing ask.
    std::optional<OperatingPlace> place;
    if (options_.award || note_places_) {
      // fault is still empty here, as ColumnOf fills it only when it finds no column, so any text
      // in it below comes from OwnStationOf. Such a fault makes the record bad under the award;
      // otherwise --from stands in, as for a record that names no station. Without --from, place
      // stays empty.
      CliPoint own;
      if (OwnStationOf(values, own, fault))
        place = OperatingPlace{own.lat, own.lon, 0};
      else if (!fault.empty() && options_.award)
        return Bad(number, fault + " (the VUCC rule on where the operator stood needs it)");
      if (!place) place = options_.from;
    }
    if (options_.award) {
      const std::optional<std::string_view> date = Given(values, AdifName::kQsoDate);
      // The dates have the year first, so comparing text compares days: 19821231 sorts before
      // 19830101. A missing date or one of another length is not held against the contact, which
      // goes on to the tally.
      if (date && date->size() == 8 && *date < kFirstVuccDate) {
        ++before_award_;
        Complain(err_, "record " + std::to_string(number) + ": QSO_DATE " + std::string(*date) +
                           " is before 1983-01-01: VUCC does not credit it");
        return {};
      }
    }
    tally_.Add(number, *column, squares, ConfirmationsOf(values), place);
    ++counted_;
    return {};
  }

  void Unreadable(std::size_t number, std::string_view field, std::string_view fault) override {
    ++read_;
    Bad(number, (field.empty() ? std::string() : std::string(field) + ": ") + std::string(fault));
  }

  GridTally& tally() { return tally_; }
  bool any_bad() const { return bad_ > 0; }

  // "gridcalc-cli: grids: 120 records read, 100 counted, 15 on other bands or modes, 5 bad", and with
  // the award what its rules did not credit.
  void WriteSummary() const {
    // Record counted these contacts before the award rule was applied, so they are taken off here,
    // and ApplyAwardRule must have run first. Runs include both ends: 3-4 and 7 give 2 + 1 = 3,
    // and 100 counted are shown as 97.
    std::size_t left_out = 0;
    for (const GridTally::LeftOut& place : tally_.left_out())
      for (const RecordRun& run : place.records)
        left_out += run.second - run.first + 1;
    const std::string award =
        options_.award
            ? ", " + std::to_string(before_award_) + " before 1983 and " + std::to_string(left_out) +
                  " beyond the limit on where the operator stood, which VUCC does not credit"
            : std::string();
    std::fprintf(
        err_, "gridcalc-cli: grids: %zu %s read, %zu counted, %zu on other bands or modes%s, %zu bad\n",
        read_, read_ == 1 ? "record" : "records", counted_ - left_out, elsewhere_, award.c_str(), bad_);
  }

 private:
  bool ModeIs(const AdifRecordValues& values) const {
    for (AdifName name : {AdifName::kMode, AdifName::kSubmode})
      if (const std::optional<std::string_view> mode = Given(values, name);
          mode && SameAdifName(*mode, options_.mode))
        return true;
    return false;
  }

  // The column of the contact: SAT for a satellite, else its BAND, else the band of its FREQ.
  static std::optional<std::size_t> ColumnOf(const AdifRecordValues& values, std::string& fault) {
    // Tested first, so a satellite contact goes to SAT whatever its BAND and FREQ say, and needs
    // neither.
    if (const std::optional<std::string_view> propagation = Given(values, AdifName::kPropMode);
        propagation && SameAdifName(*propagation, "SAT"))
      return kSatelliteColumn;
    const std::optional<std::string_view> band = Given(values, AdifName::kBand);
    // A BAND that is not recognised does not end the search: a FREQ of 144.174 can still place the
    // contact.
    if (band)
      if (const std::optional<std::size_t> named = AdifBandNamed(*band)) return named;
    const std::optional<std::string_view> freq = Given(values, AdifName::kFreq);
    if (freq)
      if (const std::optional<std::size_t> found = AdifBandOfFrequency(*freq)) return found;
    if (band)
      fault = "BAND: " + Quoted(*band) + " is not an ADIF band";
    else if (freq)
      fault = "FREQ: " + Quoted(*freq) + " lies in no ADIF band (MHz)";
    else
      fault = "no band (BAND or FREQ)";
    return std::nullopt;
  }

  AdifEdit Bad(std::size_t number, const std::string& fault) {
    ++bad_;
    Complain(err_, "record " + std::to_string(number) + ": " + fault);
    return {};
  }

  const GridsOptions& options_;
  std::FILE* err_;
  bool note_places_;
  GridTally tally_;
  std::size_t read_ = 0, counted_ = 0, elsewhere_ = 0, bad_ = 0, before_award_ = 0;
};

// CLI11 fills the members while parsing and Run reads them afterwards, so the command must stay in
// place between the two. Run settles the options, reads the log once through GridsHandler into its
// tally, applies the award rule if asked and then builds one row per band.
class GridsCommand : public CliCommand {
 public:
  explicit GridsCommand(CLI::App& app)
      : CliCommand(app.add_subcommand("grids",
                                      "The grid squares an ADIF log (ADI or ADX) has worked, band by band")) {
    command_->add_option("file", file_, "LOG, or - for standard input (the default)");
    command_->add_option("--band", band_, "One band as ADIF writes it (2m, 70cm), SAT, or all (the default)");
    command_->add_option("--mode", mode_, "Only contacts of this MODE (or SUBMODE)");
    command_
        ->add_option("--confirmed", confirmed_,
                     "What confirms a square: any (the default), lotw, card or eqsl")
        ->check(CLI::IsMember({"any", "lotw", "card", "eqsl"}));
    command_->add_option("--award", award_, "vucc: the ARRL VHF/UHF Century Club's bands, credits and rules")
        ->check(CLI::IsMember({"vucc"}));
    missing_option_ = command_->add_option(
        "--missing", missing_km_, "KM: the squares within KM of the station not yet worked, nearest first");
    from_option_ = command_->add_option(
        "--from", from_,
        "The station's POINT: for contacts that do not say, and for --missing (default home)");
  }

  int Run(const CliContext& context) override;

 private:
  std::string file_ = "-";
  std::string band_ = "all";
  std::string mode_;
  std::string confirmed_ = "any";
  std::string award_;
  // 0 is the default and also a valid distance, so Run asks missing_option_ whether --missing was
  // given.
  double missing_km_ = 0;
  const CLI::Option* missing_option_ = nullptr;
  std::string from_;
  const CLI::Option* from_option_ = nullptr;
};

// Option faults return before the log is opened, so a wrong --band or --missing does not first
// wait for standard input.
int GridsCommand::Run(const CliContext& context) {
  std::FILE* err = context.err;
  GridsOptions options;
  options.award = award_ == "vucc";
  options.mode = mode_;
  if (confirmed_ == "lotw") options.confirmed = kLotwConfirmed;
  if (confirmed_ == "card") options.confirmed = kCardConfirmed;
  if (confirmed_ == "eqsl") options.confirmed = kEqslConfirmed;
  if (band_ != "all") {
    options.column = TallyColumnNamed(band_);
    if (!options.column) {
      Complain(err,
               "--band: " + Quoted(band_) + " is not an ADIF band (160m, 6m, 2m, 70cm, ...), SAT or all");
      return exit_status::kUsage;
    }
    if (options.award && !VuccAwardBandOf(TallyColumnName(*options.column))) {
      Complain(err, "--band: VUCC has no award on " + std::string(TallyColumnName(*options.column)));
      return exit_status::kUsage;
    }
  }
  const bool missing = missing_option_->count() > 0;
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (missing && !(missing_km_ >= 0 && missing_km_ <= kLongestKm)) {
    Complain(err, "--missing: KM is from 0 to " + FixedText(kLongestKm, 1, 0));
    return exit_status::kUsage;
  }
  HomeLocation home;
  std::optional<CliPoint> from;
  if (int status = exit_status::kDone; !FromPoint(from_option_->count() > 0, from_, home, from, err, status))
    return status;
  if (from) options.from = OperatingPlace{from->lat, from->lon, 0};

  // The station --missing measures from: --from, else home, else where the log says most contacts
  // were made from.
  std::optional<CliPoint> station = from;
  std::string home_error;
  // A home that cannot be had is no error yet: the log may still name a place. home_error is kept
  // for the message given if it does not.
  if (missing && !station) {
    CliPoint point;
    if (home.Get(point, home_error)) station = point;
  }

  InputFile input(file_.empty() ? "-" : file_, context.in);
  if (std::string error; !input.Open(error)) {
    Complain(err, error);
    return exit_status::kFailed;
  }
  GridsHandler handler(options, err, missing && !station);
  NoSink sink;
  AdifCopy copy(sink, handler);
  std::string first(kHeadBytes, '\0');
  // A log shorter than kHeadBytes fills only part of the buffer; the resize cuts the rest, so the
  // zero bytes are not parsed as text. A 300-byte log leaves 300 bytes.
  first.resize(std::fread(first.data(), 1, first.size(), input.file()));
  std::string xml_error;
  const int read_error = LooksLikeAdx(first) ? CopyAdx(input.file(), std::move(first), copy, xml_error)
                                             : CopyAdi(input.file(), std::move(first), copy);
  // Stops before the tables: a log read only in part could show squares as missing that a later
  // record has worked.
  if (read_error != 0 || !xml_error.empty()) {
    Complain(err, read_error != 0 ? input.ReadError(read_error) : input.shown() + ": " + xml_error);
    return exit_status::kFailed;
  }

  GridTally& tally = handler.tally();
  // Possible only now, as the whole log must be tallied before the most used place is known. After
  // this block station has a value whenever --missing was given.
  if (missing && !station) {
    if (const std::optional<OperatingPlace> place = tally.MostUsedPlace()) {
      station = CliPoint();
      station->lat = place->lat;
      station->lon = place->lon;
    } else {
      Complain(err, "--missing: no station to measure from: give --from, store home (" + home_error +
                        "), or log MY_GRIDSQUARE");
      return exit_status::kFailed;
    }
  }
  if (options.award) {
    // Needs the whole log in the tally, and comes before left_out, CountsOf and WriteSummary take
    // up its outcome.
    tally.ApplyAwardRule(options.from);
    for (const GridTally::LeftOut& place : tally.left_out()) {
      const VuccAwardBand* band = VuccAwardBandOf(TallyColumnName(place.column));
      const bool shf = band->apart_km < 1;
      Complain(err, std::string(place.records.size() == 1 && place.records[0].first == place.records[0].second
                                    ? "record "
                                    : "records ") +
                        RecordsText(place.records) + ": " + std::string(TallyColumnName(place.column)) +
                        " from " + PlaceText(place.place) + ", " + FixedText(place.km_from_first, 1, 3) +
                        " km from " + PlaceText(place.first) + ": VUCC does not credit it (" +
                        (shf ? "one place, a circle 300 m across" : "places no more than 200 km apart") +
                        ")");
    }
    // These contacts stay in the counts; the message is a notice and does not change the exit
    // status.
    for (std::size_t column = 0; column < kTallyColumns; ++column)
      if (const std::size_t unchecked = tally.unchecked(column); unchecked > 0)
        Complain(err, std::string(TallyColumnName(column)) + ": " + std::to_string(unchecked) +
                          (unchecked == 1 ? " contact says nothing of where it was"
                                          : " contacts say nothing of where they were") +
                          " made from (MY_GRIDSQUARE, MY_LAT/MY_LON; or --from): "
                          "counted without the VUCC rule on where the operator stood");
  }

  std::vector<GridBandRow> rows;
  for (std::size_t column = 0; column < kTallyColumns; ++column) {
    const SquareCounts counts = tally.CountsOf(column, options.confirmed);
    // A band asked for by --band gets its row even with no contacts; otherwise bands with none are
    // left out, and so get no --missing list either.
    if (options.column ? column != *options.column : counts.contacts == 0) continue;
    GridBandRow& row = rows.emplace_back();
    row.band = TallyColumnName(column);
    row.squares_worked = counts.squares_worked;
    row.squares_confirmed = counts.squares_confirmed;
    row.fields_worked = counts.fields_worked;
    if (const VuccAwardBand* band = options.award ? VuccAwardBandOf(row.band) : nullptr) {
      row.threshold = band->squares;
      // The counts are unsigned, so the comparison guards the subtraction: with a threshold of
      // 100, 87 confirmed need 13 more, and 120 need 0 instead of a huge wrapped number.
      row.needed = counts.squares_confirmed < static_cast<std::size_t>(band->squares)
                       ? static_cast<std::size_t>(band->squares) - counts.squares_confirmed
                       : 0;
    }
    if (missing) {
      row.missing_asked = true;
      // Judged by the squares worked in this column, not by the confirmed ones: a square worked
      // only on 2m is still missing on 70cm.
      for (const NearbySquare& square :
           SquaresWithin(station->lat, station->lon, missing_km_,
                         [&](int number) { return tally.Worked(column, number); }))
        row.missing.push_back({SquareOfNumber(square.number), square.km, square.bearing});
    }
  }
  const GridsLayout layout{options.award, confirmed_, missing_km_};
  MakeResultWriter(context.style)->GridBands(context.out.buffer(), rows, layout);
  handler.WriteSummary();
  // Bad records make the exit status a failure even though the results of the readable ones have
  // been written.
  return handler.any_bad() ? exit_status::kFailed : exit_status::kDone;
}

}  // namespace

std::unique_ptr<CliCommand> MakeGridsCommand(CLI::App& app) {
  return std::make_unique<GridsCommand>(app);
}
