/*
 * Parses the world data once per process and runs the map program through a shell. The program's
 * output comes back over a pipe, its error text through a file in the working directory. That
 * directory must exist beforehand, which ScratchDirectory can provide.
 */
#include "tests/map_harness.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "tests/fixtures.h"

const WorldData& TestWorld() {
  static const WorldData world = [] {
    WorldData data;
    std::string error;
    if (!ParseWorldData(ReadWholeFile(GRIDCALC_MAP_DATA), data, error)) throw std::runtime_error(error);
    return data;
  }();
  return world;
}

MapRun RunMapProgram(const std::string& arguments, const std::string& directory) {
  MapRun run;
  const std::string err_path = directory + "/stderr";
  const std::string command =
      "cd '" + directory + "' && " + GRIDCALC_MAP_BINARY + " " + arguments + " 2>'" + err_path + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.out.append(buffer, got);
  const int status = pclose(pipe);
  // Only a normal exit carries a code; any other end gives -1, as does a failed popen.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadWholeFile(err_path);
  return run;
}

ScratchDirectory::ScratchDirectory() {
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char name[] = "/tmp/gridcalc-map-test-XXXXXX";
  if (!mkdtemp(name)) throw std::runtime_error("mkdtemp");
  path_ = name;
}

ScratchDirectory::~ScratchDirectory() {
  const std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}
