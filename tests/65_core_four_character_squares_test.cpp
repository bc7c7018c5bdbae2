// Four-character squares by number, the blocks a station on a line or a corner works from, the squares
// round a point against GeographicLib's exact geodesic, and the VUCC rule on where the operator stood
// at, just inside and just outside its limits.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/four_character_squares.h"
#include "core/geodesic.h"
#include "core/grid_arithmetic.h"
#include "core/vucc_award.h"

namespace {

TEST(FourCharacterSquares, NumbersAndNames) {
  EXPECT_EQ(SquareNumberOf("AA00"), 0);
  EXPECT_EQ(SquareNumberOf("RR99"), kSquareCount - 1);
  EXPECT_EQ(SquareNumberOf("RA90"), kSquareColumns - 1);
  EXPECT_EQ(SquareNumberOf("fn31pr"), SquareNumberOf("FN31"));
  for (const char* bad : {"SA00", "AS00", "FN3", "FNA1", "F", ""})
    EXPECT_FALSE(SquareNumberOf(bad)) << bad;
  for (int number = 0; number < kSquareCount; ++number) {
    const std::string square = SquareOfNumber(number);
    ASSERT_EQ(SquareNumberOf(square), number);
    ASSERT_EQ(FieldOfNumber(FieldOfSquare(number)), square.substr(0, 2));
  }
  EXPECT_EQ(FieldNumberOf("fn"), FieldOfSquare(*SquareNumberOf("FN31")));
  EXPECT_FALSE(FieldNumberOf("FS"));
}

TEST(FourCharacterSquares, BlocksThatMeet) {
  struct Case {
    std::vector<const char*> squares;
    bool meet;
  } const cases[] = {
      {{"FN31"}, true},
      {{"FN31", "FN41"}, true},                  // a meridian between them
      {{"FN31", "FN32"}, true},                  // a parallel
      {{"FN39", "FO30"}, true},                  // across a field's edge
      {{"AA00", "RA90"}, true},                  // across the 180th meridian
      {{"AA00", "AA01", "RA90", "RA91"}, true},  // a corner on it
      {{"FN31", "FN32", "FN41", "FN42"}, true},
      {{"FN42", "FN31", "FN32", "FN41"}, true},  // in any order
      {{"FN31", "FN33"}, false},
      {{"FN31", "FN42"}, false},  // corners touching, no line: never written alone
      {{"FN31", "FN32", "FN41"}, false},
      {{"FN31", "FN32", "FN41", "FN43"}, false},
      {{"FN31", "FN31"}, false},
      {{"AR09", "AA00"}, false},  // never across a pole
      {{"FN31", "FN41", "FN51", "FN61"}, false},
  };
  for (const Case& c : cases) {
    std::vector<int> numbers;
    std::string shown;
    for (const char* square : c.squares) {
      numbers.push_back(*SquareNumberOf(square));
      shown += std::string(square) + " ";
    }
    EXPECT_EQ(SquaresMeet(numbers.data(), numbers.size()), c.meet) << shown;
  }
}

// The squares round a point are exactly those whose centres the exact geodesic puts within the
// distance (beyond a margin of the formula's error), nearest first.
TEST(FourCharacterSquares, SquaresWithinAgreeWithTheExactGeodesic) {
  struct Case {
    double lat, lon, km;  // lon West positive
  } const cases[] = {
      {41.7145, 72.7273, 300},  // FN31pr
      {89.7, 10, 800},          // by the pole: rows of squares all round it
      {-0.2, 179.95, 400},      // on the 180th meridian
      {-60, -150, 2500},        // a wide ring
  };
  const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
  for (const Case& c : cases) {
    const std::vector<NearbySquare> found = SquaresWithin(c.lat, c.lon, c.km, nullptr);
    std::set<int> numbers;
    for (std::size_t i = 0; i < found.size(); ++i) {
      numbers.insert(found[i].number);
      if (i > 0) {
        ASSERT_LE(found[i - 1].km, found[i].km);
      }
      ASSERT_LE(found[i].km, c.km);
    }
    for (int number = 0; number < kSquareCount; ++number) {
      const GridCentreValue centre = GridCentreOf(SquareOfNumber(number));
      double metres = 0;
      wgs84.Inverse(c.lat, -c.lon, centre.lat, -centre.lon, metres);
      const double km = metres / 1000;
      if (km < c.km - 0.01) {
        EXPECT_TRUE(numbers.count(number)) << SquareOfNumber(number) << " at " << km;
      }
      if (km > c.km + 0.01) {
        EXPECT_FALSE(numbers.count(number)) << SquareOfNumber(number) << " at " << km;
      }
    }
  }
}

TEST(FourCharacterSquares, SquaresWithinSkipAndTheOwnCentre) {
  const GridCentreValue centre = GridCentreOf("FN31");
  const int own = *SquareNumberOf("FN31");
  const std::vector<NearbySquare> all = SquaresWithin(centre.lat, centre.lon, 150, nullptr);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().number, own);
  EXPECT_EQ(all.front().km, 0);
  EXPECT_TRUE(std::isnan(all.front().bearing));
  // Next the square a degree south: a degree of the meridian grows toward the pole.
  EXPECT_EQ(SquareOfNumber(all[1].number), "FN30");
  EXPECT_NEAR(all[1].km, 111, 1);
  const std::vector<NearbySquare> rest =
      SquaresWithin(centre.lat, centre.lon, 150, [&](int number) { return number == own; });
  EXPECT_EQ(rest.size() + 1, all.size());
  EXPECT_EQ(rest.front().number, all[1].number);
  EXPECT_EQ(rest.front().km, all[1].km);
  EXPECT_EQ(rest.front().bearing, all[1].bearing);
  EXPECT_TRUE(SquaresWithin(centre.lat, centre.lon, -1, nullptr).empty());
}

TEST(VuccAward, BandsAndCredits) {
  struct Case {
    const char* band;
    int squares;
    double apart_km;
  } const cases[] = {
      {"6m", 100, 200},   {"2m", 100, 200},  {"SAT", 100, 200}, {"1.25m", 50, 200}, {"70cm", 50, 200},
      {"33cm", 25, 200},  {"23cm", 25, 200}, {"13cm", 10, 0.3}, {"9cm", 5, 0.3},    {"3cm", 5, 0.3},
      {"1.25cm", 5, 0.3}, {"1mm", 5, 0.3},   {"submm", 5, 0.3},
  };
  for (const Case& c : cases) {
    const VuccAwardBand* award = VuccAwardBandOf(c.band);
    ASSERT_NE(award, nullptr) << c.band;
    EXPECT_EQ(award->squares, c.squares) << c.band;
    EXPECT_EQ(award->apart_km, c.apart_km) << c.band;
  }
  for (const char* none : {"4m", "10m", "160m", "8m", "5m", "2M", ""})
    EXPECT_EQ(VuccAwardBandOf(none), nullptr) << none;
  EXPECT_EQ(VuccAwardBands().size(), 18u);
}

// A place `km` from (lat, lon West positive) toward `azimuth`, by GeographicLib's direct problem.
OperatingPlace PlaceAt(double lat, double lon, double azimuth, double km) {
  double lat2 = 0, lon2 = 0;
  GeographicLib::Geodesic::WGS84().Direct(lat, -lon, azimuth, km * 1000, lat2, lon2);
  return {lat2, -lon2, 1};
}

TEST(VuccAward, PlacesAtJustInsideAndJustOutsideTheLimits) {
  const OperatingPlace home{41.7145, 72.7273, 10};
  struct Case {
    double apart_km, km;
    bool kept;
  } const cases[] = {
      {200, 200, true}, {200, 199.999, true}, {200, 200.001, false}, {200, 250, false},
      {0.3, 0.3, true}, {0.3, 0.299, true},   {0.3, 0.301, false},   {0.3, 0, true},
  };
  for (const Case& c : cases)
    for (double azimuth : {0.0, 90.0, 225.0}) {
      const std::vector<OperatingPlace> places{home, PlaceAt(home.lat, home.lon, azimuth, c.km)};
      const std::vector<bool> kept = PlacesWithinRule(places, c.apart_km);
      EXPECT_TRUE(kept[0]);
      EXPECT_EQ(kept[1], c.kept) << c.km << " km toward " << azimuth << ", limit " << c.apart_km;
    }
}

// "No more than 200 km apart" is between every two places, not from one centre: 150 km north and
// 150 km south of home are each within it of home, but 300 km from each other.
TEST(VuccAward, PlacesAreMeasuredFromEachOther) {
  const OperatingPlace home{41.7145, 72.7273, 10};
  const std::vector<OperatingPlace> places{
      home, PlaceAt(home.lat, home.lon, 0, 150), PlaceAt(home.lat, home.lon, 180, 150),
      PlaceAt(home.lat, home.lon, 90, 90), PlaceAt(home.lat, home.lon, 0, 40)};
  EXPECT_EQ(PlacesWithinRule(places, 200), (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(PlacesWithinRule(std::vector<OperatingPlace>{}, 200), std::vector<bool>{});
}

}  // namespace
