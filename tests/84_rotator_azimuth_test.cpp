// The rotator's arithmetic: which equivalent of a bearing a rotator is sent to, and how far apart two
// azimuths are as directions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "rotator/rotator_azimuth.h"
#include "rotator/rotctld_protocol.h"

namespace {

TEST(RotatorAzimuth, TheEquivalentInsideTheRangeWithTheLeastTurning) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double bearing, current, min_az, max_az;
    std::optional<double> sent;
  };
  const Case cases[] = {
      {355, 5, -180, 450, -5},           // across north the short way, never 355
      {3, 350, 0, 360, 3},               // no equivalent above 360: the long way is the only way
      {3, 350, 0, 450, 363},             // an overwinding rotator goes on past north
      {10, 0, 0, 360, 10},               // the plain case
      {360, 0, 0, 360, 0},               // due north as 360 is 0 for a rotator standing at 0
      {360, 350, 0, 360, 360},           // and 360 for one standing near it
      {270, 0, -180, 180, -90},          // a rotator centred on north
      {180, 0, -180, 180, -180},         // two equal turns and equally far from the middle: the lower
      {0, 180, -180, 450, 0},            // two equal turns: the one nearer the middle of the range (135)
      {100, 500, -180, 450, 100},        // a rotator standing beyond its own range still gets a bearing in it
      {0.1, -359.9, -359.9, 0, -359.9},  // a range end reached exactly, whatever the quotient rounds to
      {200, 0, 0, 180, std::nullopt},    // a half-turn rotator cannot reach it
      {10, 0, 20, 10, std::nullopt},     // an empty range
      {kNaN, 0, 0, 360, std::nullopt},
      {10, kNaN, 0, 360, std::nullopt},
      {10, 0, 0, kNaN, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> sent = AzimuthWithLeastTurning(c.bearing, c.current, c.min_az, c.max_az);
    const std::string shown = std::to_string(c.bearing) + " from " + std::to_string(c.current) + " on " +
                              std::to_string(c.min_az) + ".." + std::to_string(c.max_az);
    ASSERT_EQ(sent.has_value(), c.sent.has_value()) << shown;
    if (sent) {
      EXPECT_NEAR(*sent, *c.sent, 1e-9) << shown;
    }
  }
}

TEST(RotatorAzimuth, DifferenceIsTakenModulo360) {
  struct Case {
    double a, b, apart;
  };
  const Case cases[] = {
      {350, -10, 0}, {355, -5, 0}, {1, 359, 2}, {359, 1, 2}, {0, 180, 180}, {-180, 450, 90}, {10, 730, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(AzimuthDifference(c.a, c.b), c.apart, 1e-9) << c.a << " " << c.b;
}

}  // namespace
