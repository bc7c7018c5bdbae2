// What the map's tests share: the world's data read once from the source tree, and running
// gridcalc-map itself.
#pragma once

#include <string>

#include "map/world_data.h"

// The centres the map is checked from: both poles, the 180th meridian, 0/0, FN31pr, and four whose
// antipode is on land (Honolulu's in Botswana, Salta's in China, Madrid's on New Zealand's coast,
// Wellington's in Spain).
struct MapTestCentre {
  const char* name;
  GeoPoint point;
};
inline constexpr MapTestCentre kMapTestCentres[] = {
    {"north pole", {90, 0}},
    {"south pole", {-90, 0}},
    {"0/180", {0, 180}},
    {"0/0", {0, 0}},
    {"FN31pr", {41.7292, -72.7083}},
    {"Honolulu", {21.3069, -157.8583}},
    {"Salta", {-24.7821, -65.4232}},
    {"Madrid", {40.4168, -3.7038}},
    {"Wellington", {-41.2865, 174.7762}},
};

// Natural Earth's data as the program reads it (data/natural-earth-50m.txt of the source tree).
const WorldData& TestWorld();

struct MapRun {
  int status = -1;
  std::string out, err;
};
// gridcalc-map (under the cross build's emulator) with `arguments` appended, a shell-quoted text, in
// `directory`.
MapRun RunMapProgram(const std::string& arguments, const std::string& directory);

// A scratch directory of the test's own, removed when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
