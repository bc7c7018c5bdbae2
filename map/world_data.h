// The map's world: Natural Earth's coastlines, borders and land at 1:50m, as data/make-world-data
// writes them (data/natural-earth-50m.txt), and where the program finds that file.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A point on the earth in degrees: latitude North positive, longitude East positive (GeographicLib's
// convention, which the whole map uses; the program turns West-positive points round at its edge).
struct GeoPoint {
  double lat = 0;
  double lon = 0;
};

struct WorldArc {
  enum class Kind {
    kCoast,   // a coastline, the edge of the land
    kBorder,  // a border between two countries
    kSeam,    // a closing edge on the 180th meridian or along the bottom of Antarctica: no coastline
  };
  Kind kind = Kind::kCoast;
  std::vector<GeoPoint> points;
};

struct WorldData {
  std::vector<WorldArc> arcs;
  // The land, as rings of arcs: an index, or ~index (-index-1) for the arc walked backwards. Each
  // polygon is an outer ring and the holes after it (a lake, an inland sea, the pole's point); the
  // land lies to the right of every ring walked on the sphere (TopoJSON's orientation). Edges that
  // cross the 180th meridian are taken the short way round.
  std::vector<std::vector<int>> land_rings;
  std::vector<bool> land_ring_is_hole;

  // The land rings as closed lists of points (the first point not repeated at the end).
  std::vector<std::vector<GeoPoint>> LandRingPoints() const;
};

// The land's rings as points, with the test whether a point of the earth lies on land.
struct LandRings {
  explicit LandRings(const WorldData& world);
  std::vector<std::vector<GeoPoint>> rings;
  std::vector<bool> is_hole;
  // On the sphere, by the rings' orientation: a polygon holds a point that lies to the right of its
  // outer ring and of each of its holes. A ring round a pole (Antarctica's coast) is no special case.
  bool Holds(GeoPoint point) const;

 private:
  // How each ring turns, and its edges filed by the degree of longitude they span, so that a point's
  // ray to the North Pole meets only the edges of its own degree.
  struct Turning {
    int rounds = 0;  // round the pole: 1 East, -1 West, 0 not
    bool clockwise = false;
  };
  struct Edge {
    std::size_t ring, to;  // the edge from point to - 1 (the last for 0) to point `to`
  };
  std::vector<Turning> turning_;
  std::vector<std::vector<Edge>> edges_by_degree_;
};

// Whether `point` lies to the right of `ring` walked on the sphere (edges the short way round in
// longitude): for a ring that goes round neither pole, inside it when the ring is clockwise in the
// longitude/latitude plane and outside it when anticlockwise; for one that goes round a pole, on its
// south side when it runs East and on its north side when it runs West.
bool RightOfRing(const std::vector<GeoPoint>& ring, GeoPoint point);

// Reads the text of the data file. False with a message naming the line for anything malformed.
bool ParseWorldData(std::string_view text, WorldData& data, std::string& error);

// The name of the data file, and the places the program looks for it: beside the program itself (the
// build tree), then ../share/gridcalc from the program's directory and /usr/share/gridcalc (installed).
inline constexpr std::string_view kWorldDataName = "natural-earth-50m.txt";
std::vector<std::string> WorldDataCandidates(const std::string& program_directory);

// Reads the first candidate that exists. False with a message naming the places looked in.
bool LoadWorldData(const std::string& program_directory, WorldData& data, std::string& error);
