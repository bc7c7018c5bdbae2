// The ARRL VHF/UHF Century Club award (VUCC) as its rules state it: the bands, the grid squares each
// needs first, and where the operator must have stood. From the rules' text, rule 1(b) and rule 6:
//   for 50 MHz, 144 MHz and Satellite - 100 credits; 222 MHz and 432 MHz - 50; 902 MHz and 1296 MHz -
//   25; 2.3 GHz - 10; 3.4 GHz, 5.7 GHz, 10 GHz, 24 GHz, 47 GHz, 75 GHz, 119 GHz, 142 GHz, 241 GHz and
//   Laser (300 GHz and above) - 5.
//   "For VUCC awards on 50 through 1296 MHz and Satellite, all contacts must be made from locations
//   no more than 200 km apart. For SHF awards, contacts must be made from a single location, defined
//   as within a 300-meter diameter circle."
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

struct VuccAwardBand {
  std::string_view band;  // as ADIF writes it ("6m", "70cm", "submm"), or "SAT" for the satellite award
  int squares = 0;        // the grid squares confirmed that the first award needs
  double apart_km = 0;    // how far apart the places the contacts were made from may be, at most
};

// The award's bands, lowest first, then SAT.
std::span<const VuccAwardBand> VuccAwardBands();
// The award of a band written as ADIF writes it (or "SAT"), or null when the award has none.
const VuccAwardBand* VuccAwardBandOf(std::string_view band);

// A place contacts were made from, and how many were made there.
struct OperatingPlace {
  double lat = 0;
  double lon = 0;  // West positive
  std::size_t contacts = 0;
};

// Which places keep to the rule that no two are further apart than `apart_km`, distances by
// FindDistanceBearing rounded to the metre. The places are taken in the order given (the caller puts
// first the one the others are measured from: the station given, or the place of most contacts), and
// each is kept when it lies within the limit of every place kept before it; the others are the places
// whose contacts do not count. One true or false for each place, in their order.
//
// The rule's 300 m circle is checked as 300 m between any two places: three places 300 m apart from
// each other pass, though no circle of 300 m holds them all.
std::vector<bool> PlacesWithinRule(std::span<const OperatingPlace> places, double apart_km);
