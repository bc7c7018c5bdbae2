/*
 * Reads the map's text data into arcs and rings, and answers whether a point lies on land. Loading
 * takes the first data file it finds and hands its text to the parser, which checks each line
 * before storing it; rings refer to arcs by index, so arcs come first. The rings are then joined
 * into point lists, and a point is tested by counting the edges that cross its meridian to the
 * north. Land lies to the right of a ring's direction, for outer rings and holes alike, so the
 * order of the points matters throughout.
 */
#include "map/world_data.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/c_locale.h"

namespace {

// The fields of one line, split at blanks.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = line.find(' ', start);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    // Runs of blanks give no empty fields. The views point into the caller's text and hold only as
    // long as it does.
    if (stop > start) fields.push_back(line.substr(start, stop - start));
    start = stop + 1;
  }
  return fields;
}

bool Integer(std::string_view text, long& value) {
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be consumed, so "12x" and "1.5" fail, as does a number too large for a
  // long.
  return status == std::errc() && end == text.data() + text.size();
}

bool Real(std::string_view text, double& value) {
  // strtod_l needs a terminated string, which a view into the line is not. The explicit locale
  // keeps the process's own decimal sign out of the parsing.
  const std::string copy(text);
  char* end = nullptr;
  value = strtod_l(copy.c_str(), &end, CLocale());
  return !copy.empty() && end == copy.c_str() + copy.size();
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::vector<std::vector<GeoPoint>> WorldData::LandRingPoints() const {
  std::vector<std::vector<GeoPoint>> rings;
  rings.reserve(land_rings.size());
  for (const std::vector<int>& ring : land_rings) {
    std::vector<GeoPoint> points;
    for (int reference : ring) {
      const bool reversed = reference < 0;
      // A negative reference means the arc walked backwards: -1 is arc 0 reversed and -2 is arc 1
      // reversed. The complement lets arc 0 be reversed too, which a minus sign could not express.
      const std::vector<GeoPoint>& arc = arcs[reversed ? ~reference : reference].points;
      // Each arc starts where the one before it ended: that point is taken once.
      if (!reversed)
        points.insert(points.end(), arc.begin() + (points.empty() ? 0 : 1), arc.end());
      else
        points.insert(points.end(), arc.rbegin() + (points.empty() ? 0 : 1), arc.rend());
    }
    // The closing point is dropped when it repeats the first, so rings are kept open and the edge
    // from last to first is implied. The loops over rings below start with that edge.
    if (points.size() > 1 && points.front().lat == points.back().lat &&
        points.front().lon == points.back().lon)
      points.pop_back();
    rings.push_back(std::move(points));
  }
  return rings;
}

// Whatever `data` held is discarded at the start, and after a failure it may hold the part read so
// far. Comment lines count in the line number given in the error.
bool ParseWorldData(std::string_view text, WorldData& data, std::string& error) {
  data = WorldData();
  double scale_x = 0, scale_y = 0, origin_x = 0, origin_y = 0;
  bool have_transform = false, have_header = false;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    const auto fail = [&](const char* what) {
      error = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> fields = Fields(line);
    if (!have_header) {
      if (fields.size() != 2 || fields[0] != "gridcalc-map-data" || fields[1] != "1")
        return fail("not a gridcalc-map-data 1 file");
      have_header = true;
    } else if (fields[0] == "transform") {
      if (fields.size() != 5 || !Real(fields[1], scale_x) || !Real(fields[2], scale_y) ||
          !Real(fields[3], origin_x) || !Real(fields[4], origin_y))
        return fail("a transform needs four numbers");
      have_transform = true;
    } else if (fields[0] == "arc") {
      long count = 0;
      if (!have_transform) return fail("an arc before the transform");
      // The count must agree with the fields present: 3 points need 3 + 6 = 9 fields. The loop
      // below indexes the fields relying on this.
      if (fields.size() < 3 || fields[1].size() != 1 || !Integer(fields[2], count) || count < 2 ||
          fields.size() != 3 + 2 * static_cast<std::size_t>(count))
        return fail("an arc needs its kind, its number of points and their coordinates");
      WorldArc arc;
      switch (fields[1][0]) {
        case 'c':
          arc.kind = WorldArc::Kind::kCoast;
          break;
        case 'b':
          arc.kind = WorldArc::Kind::kBorder;
          break;
        case 's':
          arc.kind = WorldArc::Kind::kSeam;
          break;
        default:
          return fail("an arc's kind is c, b or s");
      }
      long x = 0, y = 0;
      arc.points.reserve(static_cast<std::size_t>(count));
      for (long i = 0; i < count; ++i) {
        long dx = 0, dy = 0;
        if (!Integer(fields[3 + 2 * i], dx) || !Integer(fields[4 + 2 * i], dy))
          return fail("a coordinate is not an integer");
        // Coordinates are running differences from zero, so the first pair is the start itself.
        // With a scale of 0.01 and an origin of -180, x steps of 100 and 50 give longitudes -179
        // and -178.5.
        x += dx;
        y += dy;
        const double lon = static_cast<double>(x) * scale_x + origin_x;
        const double lat = static_cast<double>(y) * scale_y + origin_y;
        // Written as a negation so that a NaN, which fails every comparison, is refused as well.
        if (!(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180)) return fail("a point off the globe");
        arc.points.push_back({lat, lon});
      }
      data.arcs.push_back(std::move(arc));
    } else if (fields[0] == "ring" || fields[0] == "hole") {
      long count = 0;
      if (fields.size() < 2 || !Integer(fields[1], count) || count < 1 ||
          fields.size() != 2 + static_cast<std::size_t>(count))
        return fail("a ring needs its number of arcs and their indices");
      std::vector<int> ring;
      for (long i = 0; i < count; ++i) {
        long reference = 0;
        const long arcs = static_cast<long>(data.arcs.size());
        // With 5 arcs the valid references run from -5 to 4, since -5 is arc 4 reversed. Only arcs
        // already read count, and LandRingPoints indexes without checking again.
        if (!Integer(fields[2 + i], reference) || reference >= arcs || reference < -arcs)
          return fail("a ring names an arc that is not there");
        ring.push_back(static_cast<int>(reference));
      }
      // A hole belongs to the nearest outer ring before it, so the order of these lines carries
      // meaning.
      if (fields[0] == "hole" && data.land_rings.empty()) return fail("a hole before any ring");
      data.land_rings.push_back(std::move(ring));
      data.land_ring_is_hole.push_back(fields[0] == "hole");
    } else {
      return fail("not a transform, an arc or a ring");
    }
  }
  // Also reached when the text holds nothing but blank lines and comments.
  if (!have_header) {
    error = "the file is empty";
    return false;
  }
  return true;
}

std::vector<std::string> WorldDataCandidates(const std::string& program_directory) {
  const std::string name(kWorldDataName);
  return {program_directory + "/" + name, program_directory + "/../share/gridcalc/" + name,
          "/usr/share/gridcalc/" + name};
}

// The first candidate that exists decides: if it cannot be opened or parsed, loading fails with
// its path instead of trying the next.
bool LoadWorldData(const std::string& program_directory, WorldData& data, std::string& error) {
  std::string looked;
  for (const std::string& path : WorldDataCandidates(program_directory)) {
    if (!IsFile(path)) {
      looked += (looked.empty() ? "" : ", ") + path;
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // The file's state is tested, not the text's: copying an empty file sets the fail bit on
    // `text` alone, and the parser then reports it as empty.
    if (!file) {
      error = path + ": cannot be read";
      return false;
    }
    if (!ParseWorldData(text.str(), data, error)) {
      error = path + ": " + error;
      return false;
    }
    return true;
  }
  error = "the map's data is not in " + looked;
  return false;
}

namespace {

// Whether the edge from a to b (the short way round) crosses the meridian of `point` north of it, the
// half-open rule counting a vertex on the meridian once.
bool CrossesNorthOf(const GeoPoint& a, const GeoPoint& b, GeoPoint point) {
  // The remainder takes the short way over the date line: from 179 to -179 is a step of 2, not
  // -358.
  const double step = std::remainder(b.lon - a.lon, 360.0);
  const double from = std::remainder(a.lon - point.lon, 360.0), to = from + step;
  if ((from > 0) == (to > 0) || std::fabs(from) >= 180 || std::fabs(to) >= 180) return false;
  // The latitude is interpolated linearly in longitude. The step cannot be zero here, because its
  // ends lie on different sides of the meridian.
  return a.lat + (b.lat - a.lat) * (0 - from) / step > point.lat;
}

// Right of a ring from how often it crosses the point's ray to the North Pole, how it goes round the
// pole and, for one that goes round neither, whether it is clockwise in the plane.
bool RightOfTurning(bool odd, int rounds, bool clockwise) {
  // For a clockwise ring the right side is the inside, where crossings are odd; for the other
  // direction it is the outside.
  if (rounds == 0) return clockwise ? odd : !odd;
  return rounds > 0 ? odd : !odd;  // East: the land to the south, which the ray leaves
}

// The degree of longitude a longitude lies in, 0 for -180 to -179 up to 359 for 179 to 180 (and 180).
std::size_t DegreeOf(double lon) {
  const long degree = static_cast<long>(std::floor(lon)) + 180;
  // A longitude of 180 shares degree 0 with -180, and one carried past the date line wraps too:
  // 180.5 gives 0 and -180.5 gives 359.
  return static_cast<std::size_t>(((degree % 360) + 360) % 360);
}

}  // namespace

// Tests a single ring from scratch, walking all its edges; LandRings keeps the turning and the
// edges sorted by degree for repeated questions.
bool RightOfRing(const std::vector<GeoPoint>& ring, GeoPoint point) {
  int crossings = 0;
  double turn = 0, area = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const GeoPoint& a = ring[i == 0 ? ring.size() - 1 : i - 1];
    const GeoPoint& b = ring[i];
    const double step = std::remainder(b.lon - a.lon, 360.0);
    if (CrossesNorthOf(a, b, point)) ++crossings;
    area += step * (a.lat + b.lat) / 2;  // the trapezoid under the edge: clockwise is positive
    turn += step;
  }
  // The steps of a closed ring add up to a multiple of 360, which rounding recovers from small
  // errors: 0 for a plain ring, 1 or -1 for one that circles the pole eastwards or westwards.
  return RightOfTurning(crossings % 2 == 1, static_cast<int>(std::lround(turn / 360)), area > 0);
}

LandRings::LandRings(const WorldData& world)
    : rings(world.LandRingPoints()), is_hole(world.land_ring_is_hole), edges_by_degree_(360) {
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const std::vector<GeoPoint>& ring = rings[r];
    double turn = 0, area = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const GeoPoint& a = ring[i == 0 ? ring.size() - 1 : i - 1];
      const double step = std::remainder(ring[i].lon - a.lon, 360.0);
      area += step * (a.lat + ring[i].lat) / 2;
      turn += step;
      const double west = std::min(a.lon, a.lon + step), east = std::max(a.lon, a.lon + step);
      // An edge is filed under every degree it touches, so one lookup finds all that can cross a
      // point's meridian. From 179.5 to -179.5 it spans 179.5 to 180.5 and goes under 359 and 0.
      for (double degree = std::floor(west); degree <= east; ++degree)
        edges_by_degree_[DegreeOf(degree)].push_back({r, i});
    }
    turning_.push_back({static_cast<int>(std::lround(turn / 360)), area > 0});
  }
}

bool LandRings::Holds(GeoPoint point) const {
  // A ring with no edge in this degree stays even, which is still an answer: its turning decides
  // which side that means.
  std::vector<bool> odd(rings.size(), false);
  for (const Edge& edge : edges_by_degree_[DegreeOf(point.lon)]) {
    const std::vector<GeoPoint>& ring = rings[edge.ring];
    if (CrossesNorthOf(ring[edge.to == 0 ? ring.size() - 1 : edge.to - 1], ring[edge.to], point))
      odd[edge.ring] = !odd[edge.ring];
  }
  const auto right_of = [&](std::size_t r) {
    return RightOfTurning(odd[r], turning_[r].rounds, turning_[r].clockwise);
  };
  bool in_polygon = false;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (!is_hole[i]) {
      // A new outer ring closes the polygon before it, and a point still inside then has passed
      // all its holes. The last polygon is settled by the final return.
      if (in_polygon) return true;
      in_polygon = right_of(i);
    } else if (in_polygon) {
      // Land is to the right of a hole's ring too, so a point within the hole turns this false. An
      // island in that hole is found through its own outer ring.
      in_polygon = right_of(i);
    }
  }
  return in_polygon;
}
