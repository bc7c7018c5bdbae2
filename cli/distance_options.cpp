/*
 * Binds the distance flags of a subcommand to a settings object and later turns that into
 * computation options; the settings must outlive parsing, since CLI11 writes to them through
 * references.
 */
#include "cli/distance_options.h"

void AddDistanceOptions(CLI::App& command, DistanceSettings& settings) {
  command.add_flag("--long-path", settings.long_path,
                   "Also the long path: the rest of the geodesic the other way round");
  command.add_flag("--exact", settings.exact,
                   "GeographicLib's exact geodesic for every pair instead of the formula");
  command
      .add_option("--rule", settings.rule,
                  "A contest's distance and points too: iaru-r1 (IARU Region 1, per km)")
      ->check(CLI::IsMember({"iaru-r1"}));
}

DistanceOptions OptionsOf(const DistanceSettings& settings) {
  return {settings.exact, settings.long_path, ContestRuleNamed(settings.rule)};
}
