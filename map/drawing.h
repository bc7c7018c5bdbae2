// The map drawn once through cairo, onto whichever surface the output file asks for: SVG and PDF as
// vectors at print sizes, PNG in pixels. Layout, rings, spokes, land, coasts and borders, the
// Maidenhead grid, targets and their paths, a log's contacts and worked squares, and the legend that
// says where each of them landed.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "map/clipping.h"
#include "map/projection.h"
#include "map/world_data.h"

enum class MapUnits { kKm, kMiles, kBoth };
enum class MapGrid { kAuto, kFields, kSquares, kNone };
enum class MapFormat { kSvg, kPdf, kPng };

struct MapTarget {
  std::string point;  // as given on the command line
  GeoPoint position;
  double km = 0;                      // the distance command's distance and bearing
  double bearing = 0;                 // degrees from true north
  std::string km_text, bearing_text;  // the two as the distance command writes them
  std::string label;                  // the label drawn beside it
  bool long_path = false;
  double long_path_bearing = 0;  // the long path's azimuth at the centre, and its length
  double long_path_km = 0;
};

struct MapRequest {
  GeoPoint centre;
  std::string title;        // the first line of the title block
  std::string centre_text;  // the centre's square and coordinates, under it
  double width = 1200;      // the drawing's size: pixels, or points for SVG and PDF
  double height = 1200;
  double radius_km = 0;          // a regional map to this distance; 0 the whole earth
  std::vector<double> rings_km;  // the rings' distances; empty for round ones chosen to fit
  MapUnits units = MapUnits::kKm;
  MapGrid grid = MapGrid::kAuto;
  bool borders = true;
  std::vector<MapTarget> targets;
  // A log's contacts, each place once with the number of its contacts, and the squares (4
  // characters) and fields (2) worked, upper case.
  bool has_log = false;
  struct Contacts {
    GeoPoint place;
    std::size_t count = 1;
  };
  std::vector<Contacts> contacts;
  std::vector<std::string> squares;
  std::vector<std::string> fields;
};

// Where things landed, in the drawing's units (pixels for PNG), y downwards.
struct MapLegend {
  double width = 0, height = 0;
  double centre_x = 0, centre_y = 0;
  double km_per_pixel = 0;  // along a radius
  double rim_km = 0;        // the radius of the drawn disc
  std::vector<double> rings_km;
  struct Target {
    std::string point;
    double x = 0, y = 0;
    std::string km, bearing;  // as the distance command writes them
    bool beyond = false;      // off a regional map: drawn on its rim in its direction
  };
  std::vector<Target> targets;
  bool has_log = false;
  std::size_t contacts = 0;  // plotted
  std::size_t squares = 0, fields = 0;
};

// The format named by a file's extension (.svg, .pdf, .png, any case); false for any other.
bool MapFormatOfPath(const std::string& path, MapFormat& format);

// The disc's place and scale on the drawing, and the rings, as DrawMap lays them out.
struct MapLayout {
  double centre_x = 0, centre_y = 0, radius = 0;  // in the drawing's units
  double rim_km = 0;
  double units_per_km = 0;
  double font = 10;  // the labels' size
  std::vector<double> rings_km;
  // The drawing's place of a point of the plane.
  double X(PlanePoint p) const { return centre_x + p.x * units_per_km; }
  double Y(PlanePoint p) const { return centre_y - p.y * units_per_km; }
};
MapLayout LayoutOf(const MapRequest& request, const MapProjection& projection);

// Round distances in km for the rings of a map of that radius, 3 to 8 of them, in km or in miles.
std::vector<double> RoundRings(double radius_km, MapUnits units);

// Everything that is drawn of the land, the coasts and the borders, in the plane: the land as closed
// polylines to fill even-odd (the disc less its outside where the land holds the antipode), the
// coasts and borders as lines, never the seams.
struct WorldOnMap {
  std::vector<Polyline> land;
  std::vector<ClippedLine> coasts, borders;
};
WorldOnMap ProjectWorld(const WorldData& world, const MapClipper& clipper, bool borders);

// Fills the land of `world` (as ProjectWorld gives it) in the current source.
void FillLand(cairo_t* cr, const MapLayout& layout, const WorldOnMap& world);

// The whole map onto `cr`, whose surface is request.width by request.height.
MapLegend DrawMap(cairo_t* cr, const MapRequest& request, const WorldData& world);

// The map written to `path` in `format`. False with cairo's message when the file cannot be made.
bool WriteMap(const MapRequest& request, const WorldData& world, MapFormat format, const std::string& path,
              MapLegend& legend, std::string& error);

// The legend as one JSON object, on one line.
std::string LegendJson(const MapLegend& legend);
