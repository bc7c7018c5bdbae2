// The squares and fields a contact was worked in, as the map shades them.
#include <gtest/gtest.h>

#include "logs/contact_squares.h"

namespace {

TEST(ContactSquares, FromVuccGridsThenGridsquareThenThePoint) {
  using Strings = std::vector<std::string>;
  const std::optional<ContactPointDegrees> nowhere;
  const struct {
    std::optional<std::string_view> gridsquare, vucc;
    std::optional<ContactPointDegrees> point;
    Strings squares, fields;
  } cases[] = {
      {"FN31pr", std::nullopt, nowhere, {"FN31"}, {"FN"}},
      {"fn31", std::nullopt, nowhere, {"FN31"}, {"FN"}},
      {"PM95ab12", std::nullopt, nowhere, {"PM95"}, {"PM"}},
      {"RF", std::nullopt, nowhere, {}, {"RF"}},
      // A station on a line or a corner counts in each of its squares, whatever GRIDSQUARE says.
      {"EM10", "EM10,EM11", nowhere, {"EM10", "EM11"}, {"EM"}},
      {std::nullopt, " FN20, FN30 ,EN29,EN39", nowhere, {"FN20", "FN30", "EN29", "EN39"}, {"FN", "EN"}},
      {std::nullopt, "FN20aa,FN20ab", nowhere, {"FN20"}, {"FN"}},
      // Only LAT/LON: the point's square; a point on an edge goes north and east.
      {std::nullopt, std::nullopt, ContactPointDegrees{-33.87, 151.21}, {"QF56"}, {"QF"}},
      {"  ", std::nullopt, ContactPointDegrees{41, -72}, {"FN41"}, {"FN"}},
      {"ZZ99", std::nullopt, nowhere, {}, {}},
      {std::nullopt, std::nullopt, nowhere, {}, {}},
  };
  for (const auto& entry : cases) {
    const ContactSquares squares = ContactSquaresOf(entry.gridsquare, entry.vucc, entry.point);
    EXPECT_EQ(squares.squares, entry.squares)
        << entry.gridsquare.value_or("-") << " " << entry.vucc.value_or("-");
    EXPECT_EQ(squares.fields, entry.fields)
        << entry.gridsquare.value_or("-") << " " << entry.vucc.value_or("-");
  }
}

}  // namespace
