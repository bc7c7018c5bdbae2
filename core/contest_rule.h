// Contest scoring by distance: the IARU Region 1 rule for VHF and above, as a pure function of the two
// exchanged locators. Its kilometre is the rule's own (a sphere of 111.2 km to the degree), not the
// ellipsoid's, so it is kept apart from the distance formula.
#pragma once

#include <optional>
#include <string_view>

enum class ContestRule { kIaruRegion1 };

// The rule a command-line name selects ("iaru-r1"), or nothing.
std::optional<ContestRule> ContestRuleNamed(std::string_view name);
const char* ContestRuleName(ContestRule rule);

struct ContestScore {
  bool valid = false;  // false: the locators cannot be scored (the contact counts 0 points)
  double km = 0;       // the rule's distance between the two centres
  long points = 0;     // the whole kilometres plus one; 1 in the same square
};

// The IARU Region 1 score of a contact between `own` and `received`, each a locator of 4 or 6
// characters in any case (anything else is not valid). `fifty_mhz`: on 50 MHz a contact whose received
// locator has only 4 characters is not valid.
//
// The rule takes the centres of the two locators and the spherical law of cosines with 111.2 km to a
// degree, d = 111.2 * arccos(sin f1 sin f2 + cos f1 cos f2 cos(l1 - l2)) in degrees, in double as the
// rule is written; the points are d truncated to whole km, plus 1.
ContestScore IaruRegion1Score(std::string_view own, std::string_view received, bool fifty_mhz = false);

// The rule's distance (km) between two points in degrees (either longitude convention, the same for
// both), without the locators.
double IaruRegion1Km(double lat1, double lon1, double lat2, double lon2);
