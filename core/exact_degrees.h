// A coordinate as it was typed, kept as an exact fraction where its digits allow. A grid cell is
// decided from it rather than from the double: 16.7 or 41:42:30 lies on an edge, but its double lies
// just beside it, on the south or west side.
#pragma once

#include <cstdint>
#include <string_view>

struct ExactDegrees {
  bool known = false;            // false: nothing typed, or more digits than the fraction holds
  double value = 0;              // the double the text gave, the one both faces show and compute with
  std::int64_t numerator = 0;    // the typed value is numerator / denominator degrees, exactly
  std::int64_t denominator = 1;  // above 0
};

// A typed decimal number (the grammar of ParseNumberText, exponent included) and the double `value`
// made of it. A text that is no number is 0, as its value is. Not `known` when the digits do not fit
// a 64-bit numerator over a power of ten below 10^15, or when `value` is not the text's (a reading
// that differs from this one).
ExactDegrees ExactDegreesOfText(std::string_view text, double value);

// Degrees, minutes and seconds typed as three number texts (an empty one is 0), combined as
// DegreesFromDms combines their values: with `minus_typed` the minutes and seconds count away from
// zero too. `value` is the double DegreesFromDms gave.
ExactDegrees ExactDegreesOfDms(std::string_view deg, std::string_view min, std::string_view sec,
                               bool minus_typed, double value);

// The same coordinate with its sign turned (East positive to West positive), value and all. Inline:
// every coordinate typed with S or W goes through it.
inline ExactDegrees Negated(const ExactDegrees& degrees) {
  ExactDegrees negated = degrees;
  negated.value = -degrees.value;
  negated.numerator = -degrees.numerator;
  return negated;
}
