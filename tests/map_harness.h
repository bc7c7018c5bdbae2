// What the map's tests share: the world's data read once from the source tree, and running
// gridcalc-map itself.
#pragma once

#include <string>

#include "map/world_data.h"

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
