/*
 * Draws a map of the earth centred on one place, with grid, coasts, distance rings, a log's
 * squares and paths to targets, and reports where things landed so that it can be written as JSON.
 * The page layout is settled first; projection and layout then feed a clipper that cuts coasts,
 * land, grid and squares at the rim, and cairo paints what is left. The order of painting matters,
 * since later layers cover earlier ones. Positions stay in km from the centre until the layout
 * turns them into page units. WriteMap wraps the drawing in a surface of the wanted format.
 */
#include "map/drawing.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/c_locale.h"
#include "core/constants.h"
#include "core/grid_arithmetic.h"
#include "core/longitude.h"
#include "core/number_text.h"

namespace {

struct Colour {
  double r, g, b, a = 1;
};
constexpr Colour kPaper{1, 1, 1};
constexpr Colour kSea{0.87, 0.93, 0.98};
constexpr Colour kLand{0.91, 0.88, 0.78};
constexpr Colour kCoast{0.33, 0.42, 0.50};
constexpr Colour kBorder{0.55, 0.55, 0.55};
constexpr Colour kGrid{0.45, 0.55, 0.75, 0.55};
constexpr Colour kGridLabel{0.30, 0.40, 0.65, 0.85};
constexpr Colour kRing{0.35, 0.35, 0.35, 0.8};
constexpr Colour kSpoke{0.35, 0.35, 0.35, 0.35};
constexpr Colour kInk{0.1, 0.1, 0.1};
constexpr Colour kTarget{0.80, 0.10, 0.10};
constexpr Colour kLongPath{0.80, 0.10, 0.10, 0.6};
constexpr Colour kWorkedSquare{0.95, 0.55, 0.10, 0.45};
constexpr Colour kWorkedField{0.95, 0.75, 0.20, 0.20};
constexpr Colour kContact{0.10, 0.45, 0.15};

// Squares are drawn on maps no wider than this; fields on every map.
constexpr double kSquaresMostKm = 3000;

void Source(cairo_t* cr, const Colour& colour) {
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

// Text with its reference point at (x, y): `align` 0 left, 0.5 centre, 1 right; vertically centred.
// With a halo, a paper-coloured outline first keeps it readable over lines and land.
void Text(cairo_t* cr, double x, double y, const std::string& text, double align = 0, bool halo = false) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // Placed by the ink, not the advance, so at `align` 1 the ink ends exactly on x. Vertically, a
  // text with y_bearing -8 and height 10 put at y = 100 gets its baseline at 103 and spans 95 to
  // 105.
  const double left = x - extents.x_bearing - align * extents.width;
  const double baseline = y - extents.y_bearing - extents.height / 2;
  if (halo) {
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // Saved so that the caller's colour comes back for the letters themselves, which then cover
    // the inner half of the outline.
    cairo_save(cr);
    cairo_move_to(cr, left, baseline);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, font.ascent * 0.3);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_move_to(cr, left, baseline);
  cairo_show_text(cr, text.c_str());
}

// Measured in the font currently set on `cr`, so Font must have been called before.
double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.width;
}

void Font(cairo_t* cr, double size, bool bold = false) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Only adds to cairo's current path; the caller strokes or fills once for all the pieces.
void PathOf(cairo_t* cr, const MapLayout& layout, const Polyline& line, bool closed) {
  if (line.empty()) return;
  cairo_move_to(cr, layout.X(line[0]), layout.Y(line[0]));
  for (std::size_t i = 1; i < line.size(); ++i)
    cairo_line_to(cr, layout.X(line[i]), layout.Y(line[i]));
  if (closed) cairo_close_path(cr);
}

// All pieces go into one path and one stroke, so a translucent colour does not darken where lines
// cross.
void StrokeLines(cairo_t* cr, const MapLayout& layout, const std::vector<ClippedLine>& lines) {
  for (const ClippedLine& line : lines)
    for (const ClippedPiece& piece : line)
      PathOf(cr, layout, piece.points, false);
  cairo_stroke(cr);
}

// The rings share one path because even-odd works across them: a ring inside another is a hole,
// and the whole disc that ClipArea may add turns the rest inside out.
void FillAreas(cairo_t* cr, const MapLayout& layout, const std::vector<Polyline>& area) {
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const Polyline& ring : area)
    PathOf(cr, layout, ring, true);
  cairo_fill(cr);
}

std::string Whole(double value) {
  return FixedText(value, 1, 0);
}

std::string DistanceLabel(double km, MapUnits units) {
  const double miles = km / static_cast<double>(kKmPerMile);
  switch (units) {
    case MapUnits::kKm:
      return Whole(km) + " km";
    case MapUnits::kMiles:
      return Whole(miles) + " mi";
    case MapUnits::kBoth:
      break;
  }
  return Whole(km) + " km / " + Whole(miles) + " mi";
}

// The edges of a square of 2 or 4 characters, upper case: south, north, west, east (East positive).
struct Box {
  double south, north, west, east;
  bool Holds(GeoPoint point) const {
    return point.lat >= south && point.lat <= north && point.lon >= west && point.lon <= east;
  }
};
// The centre's longitude comes west positive and is turned round here. "FN31" has its centre at
// 41.5 N, 73 W and half sizes of 0.5 and 1 degree, which gives south 41, north 42, west -74, east
// -72.
Box BoxOf(const std::string& square) {
  const GridCentreValue centre = GridCentreOfSquare(square);
  const GridHalfSize half = GridHalfSizeOf(square.size());
  const double lon = EastFromWest(centre.lon), half_lat = static_cast<double>(half.lat),
               half_lon = static_cast<double>(half.lon);
  return {centre.lat - half_lat, centre.lat + half_lat, lon - half_lon, lon + half_lon};
}

// A square's outline, traced as one closed ring along its parallels and meridians.
ClippedLine SquareRing(const MapClipper& clipper, const Box& box) {
  // The first corner is repeated to draw the fourth side, and CloseRing counts on a ring ending
  // where it began. Edges are linear in latitude and longitude, so two corners are enough for a
  // side along a parallel.
  const GeoPoint corners[] = {{box.south, box.west},
                              {box.south, box.east},
                              {box.north, box.east},
                              {box.north, box.west},
                              {box.south, box.west}};
  return clipper.Line(corners);
}

std::vector<Polyline> SquareArea(const MapClipper& clipper, const Box& box) {
  return ClipArea(clipper, {SquareRing(clipper, box)}, [&](GeoPoint point) { return box.Holds(point); });
}

// The grid's lines: meridians every `lon_step` degrees from pole to pole, parallels every `lat_step`.
void GridLines(const MapClipper& clipper, double lat_step, double lon_step, std::vector<ClippedLine>& out) {
  // 180 is left out because it is the same meridian as -180 and would be drawn twice.
  for (double lon = -180; lon < 180; lon += lon_step) {
    std::vector<GeoPoint> meridian;
    for (double lat = -90; lat <= 90; lat += 1)
      meridian.push_back({lat, lon});
    out.push_back(clipper.Line(meridian));
  }
  // The poles are left out, where a parallel is a single point; a step of 10 gives 17 parallels,
  // -80 to 80. The points in between are needed: the clipper takes each edge the short way round,
  // so one from -180 straight to 180 would have no length.
  for (double lat = -90 + lat_step; lat < 90; lat += lat_step) {
    std::vector<GeoPoint> parallel;
    for (double lon = -180; lon <= 180; lon += 1)
      parallel.push_back({lat, lon});
    out.push_back(clipper.Line(parallel));
  }
}

// Labels at the centres of the cells of a grid where a cell is big enough on the map to hold one.
void GridLabels(cairo_t* cr, const MapLayout& layout, const MapProjection& projection, int characters) {
  const double lat_size = characters == 2 ? 10 : 1, lon_size = characters == 2 ? 20 : 2;
  for (double lat = -90 + lat_size / 2; lat < 90; lat += lat_size) {
    for (double lon = -180 + lon_size / 2; lon < 180; lon += lon_size) {
      double s = 0;
      const PlanePoint centre = projection.Forward({lat, lon}, &s);
      // Keeps labels off the rim, and comes before the text is measured and four more points are
      // projected, as on a regional map it rejects a great many cells.
      if (s > layout.rim_km * 0.97) continue;
      const std::string label = GridOfPoint(lat, WestFromEast(lon), characters);
      const double width = TextWidth(cr, label);
      const PlanePoint west = projection.Forward({lat, lon - lon_size / 2});
      const PlanePoint east = projection.Forward({lat, lon + lon_size / 2});
      const PlanePoint south = projection.Forward({lat - lat_size / 2, lon});
      const PlanePoint north = projection.Forward({lat + lat_size / 2, lon});
      // The cell's size on the page is taken between the middles of its opposite sides, so cells
      // squeezed together near a pole drop out. With a layout font of 10, a label 20 wide needs 25
      // across and 16 up.
      const double across = std::hypot(east.x - west.x, east.y - west.y) * layout.units_per_km;
      const double up = std::hypot(north.x - south.x, north.y - south.y) * layout.units_per_km;
      if (across < 1.25 * width || up < 2 * layout.font * 0.8) continue;
      Text(cr, layout.X(centre), layout.Y(centre), label, 0.5);
    }
  }
}

}  // namespace

bool MapFormatOfPath(const std::string& path, MapFormat& format) {
  const std::size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory, so "maps.svg/world" has no
  // extension. `format` is left untouched whenever the answer is false.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  // The inner cast keeps bytes above 127 from reaching tolower as negative numbers, for which it
  // is not defined.
  for (char& ch : extension)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (extension == "svg")
    format = MapFormat::kSvg;
  else if (extension == "pdf")
    format = MapFormat::kPdf;
  else if (extension == "png")
    format = MapFormat::kPng;
  else
    return false;
  return true;
}

// Picks the smallest round step that divides the radius into at most 8, and returns the rings in
// km. For 20000 km, steps of 1000 and 2000 give 20 and 10, and 2500 gives 8, so the rings run from
// 2500 to 17500. For 1000 km the step is 200. A radius of 1 or less gets no rings, as the step
// starts at 1.
std::vector<double> RoundRings(double radius_km, MapUnits units) {
  // Steps are round in miles only when miles alone are shown; with both units they are round in
  // km.
  const double km_per_unit = units == MapUnits::kMiles ? static_cast<double>(kKmPerMile) : 1;
  const double radius = radius_km / km_per_unit;
  double step = 1;
  for (double decade = 1; decade < 1e6; decade *= 10) {
    bool found = false;
    for (const double mantissa : {1.0, 2.0, 2.5, 5.0}) {
      step = mantissa * decade;
      if (radius / step <= 8) {
        found = true;
        break;
      }
    }
    if (found) break;
  }
  std::vector<double> rings;
  // Not one that would crowd the rim.
  for (double ring = step; ring < radius * 0.97; ring += step)
    rings.push_back(ring * km_per_unit);
  return rings;
}

// Spacing follows the font, which is 1/85 of the shorter side and at least 5. A page of 850 by
// 1100 gets font 10, a title of 44, a legend of 36, and 36 for margin and labels on each side. The
// width then allows 778 and the height 948, so the radius is 389, and the 170 left over is shared
// above and below, putting centre_y at 554.
MapLayout LayoutOf(const MapRequest& request, const MapProjection& projection) {
  MapLayout layout;
  const double width = request.width, height = request.height;
  layout.font = std::max(5.0, std::min(width, height) / 85);
  const double margin = layout.font, labels = layout.font * 2.6;
  const double title = layout.font * 4.4, legend = layout.font * 3.6;
  // The floor of 1 keeps units_per_km above zero on a page too small for its margins, since
  // DrawMap divides by it. It is also why the slack below can come out negative.
  layout.radius = std::max(
      1.0, std::min(width - 2 * (margin + labels), height - title - legend - 2 * (margin + labels)) / 2);
  layout.centre_x = width / 2;
  const double slack = height - title - legend - 2 * (margin + labels) - 2 * layout.radius;
  layout.centre_y = title + margin + labels + layout.radius + std::max(0.0, slack) / 2;
  layout.rim_km =
      request.radius_km > 0 ? std::min(request.radius_km, projection.RimKm()) : projection.RimKm();
  layout.units_per_km = layout.radius / layout.rim_km;
  layout.rings_km = request.rings_km.empty() ? RoundRings(layout.rim_km, request.units) : request.rings_km;
  return layout;
}

WorldOnMap ProjectWorld(const WorldData& world, const MapClipper& clipper, bool borders) {
  WorldOnMap out;
  // Each arc is traced once: the land's rings and the strokes share them.
  std::vector<ClippedLine> arcs(world.arcs.size());
  for (std::size_t i = 0; i < world.arcs.size(); ++i) {
    const WorldArc& arc = world.arcs[i];
    // A skipped border leaves its slot empty instead of closing the gap, because the land rings
    // refer to arcs by index.
    if (arc.kind == WorldArc::Kind::kBorder && !borders) continue;
    arcs[i] = clipper.Line(arc.points);
    if (arc.kind == WorldArc::Kind::kCoast) out.coasts.push_back(arcs[i]);
    if (arc.kind == WorldArc::Kind::kBorder) out.borders.push_back(arcs[i]);
  }
  std::vector<ClippedLine> rings;
  rings.reserve(world.land_rings.size());
  for (const std::vector<int>& ring : world.land_rings) {
    ClippedLine traced;
    // A negative reference is an arc walked backwards, held as the bitwise complement so that arc
    // 0 can be reversed too: -1 is arc 0, -3 is arc 2. The order of the references must be kept,
    // since AppendLine joins each arc at the point where the one before it ended.
    for (const int reference : ring) {
      if (reference >= 0)
        AppendLine(traced, arcs[reference]);
      else
        AppendLine(traced, Reversed(arcs[~reference]));
    }
    rings.push_back(std::move(traced));
  }
  // Asked only at the probes near the centre, to settle which side of the drawn rings is land.
  const LandRings land(world);
  out.land = ClipArea(clipper, rings, [&](GeoPoint point) { return land.Holds(point); });
  return out;
}

void FillLand(cairo_t* cr, const MapLayout& layout, const WorldOnMap& world) {
  FillAreas(cr, layout, world.land);
}

// The legend is filled along the way from the same layout and projection the drawing uses, so its
// positions agree with the page. Colour, font and line width stay set on `cr` from one step to the
// next, so a step added or moved must set its own.
MapLegend DrawMap(cairo_t* cr, const MapRequest& request, const WorldData& world) {
  const MapProjection projection(request.centre);
  const MapLayout layout = LayoutOf(request, projection);
  // Pieces of half a unit (half a pixel on a PNG) look smooth at every size.
  const MapClipper clipper(projection, layout.rim_km, 0.5 / layout.units_per_km);
  // Stroke widths below are multiples of this, so lines keep their proportion to the text at every
  // page size.
  const double line = layout.font / 12;

  MapLegend legend;
  legend.width = request.width;
  legend.height = request.height;
  legend.centre_x = layout.centre_x;
  legend.centre_y = layout.centre_y;
  legend.km_per_pixel = 1 / layout.units_per_km;
  legend.rim_km = layout.rim_km;
  legend.rings_km = layout.rings_km;

  Source(cr, kPaper);
  cairo_paint(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

  // The sea. Everything on it is cut at the rim by the clipper itself: a clip path in cairo would
  // cost the whole map some twenty times the drawing.
  cairo_arc(cr, layout.centre_x, layout.centre_y, layout.radius, 0, 2 * M_PI);
  Source(cr, kSea);
  cairo_fill(cr);

  const WorldOnMap on_map = ProjectWorld(world, clipper, request.borders);
  Source(cr, kLand);
  FillLand(cr, layout, on_map);

  // A log's worked fields and squares, shaded; a field or square that holds the antipode inverted
  // like the land.
  if (request.has_log) {
    // Fields go first so that the stronger colour of a square lies over the wash of its field.
    // Each area is filled by itself: in one even-odd path, two areas that both had the whole disc
    // added would cancel it.
    Source(cr, kWorkedField);
    for (const std::string& field : request.fields)
      FillAreas(cr, layout, SquareArea(clipper, BoxOf(field)));
    Source(cr, kWorkedSquare);
    for (const std::string& square : request.squares)
      FillAreas(cr, layout, SquareArea(clipper, BoxOf(square)));
    legend.has_log = true;
    // These count what the request holds, including squares past the rim.
    legend.squares = request.squares.size();
    legend.fields = request.fields.size();
  }

  // The Maidenhead grid.
  const bool squares = request.grid == MapGrid::kSquares ||
                       (request.grid == MapGrid::kAuto && layout.rim_km <= kSquaresMostKm);
  if (request.grid != MapGrid::kNone) {
    std::vector<ClippedLine> grid;
    // The thin lines of the squares go down before the heavier ones of the fields, which run along
    // some of the same parallels and meridians and must stay visible.
    if (squares) GridLines(clipper, 1, 2, grid);
    Source(cr, kGrid);
    cairo_set_line_width(cr, line * 0.5);
    StrokeLines(cr, layout, grid);
    grid.clear();
    GridLines(clipper, 10, 20, grid);
    cairo_set_line_width(cr, line * (squares ? 1.2 : 0.8));
    StrokeLines(cr, layout, grid);
  }

  Source(cr, kCoast);
  cairo_set_line_width(cr, line * 0.8);
  StrokeLines(cr, layout, on_map.coasts);
  if (request.borders) {
    Source(cr, kBorder);
    cairo_set_line_width(cr, line * 0.5);
    StrokeLines(cr, layout, on_map.borders);
  }

  // Labels wait until coasts and borders are drawn, so that those do not cross them out.
  if (request.grid != MapGrid::kNone) {
    Source(cr, kGridLabel);
    Font(cr, layout.font * 0.9, true);
    GridLabels(cr, layout, projection, 2);
    if (squares) {
      Font(cr, layout.font * 0.7);
      GridLabels(cr, layout, projection, 4);
    }
  }

  // Spokes every 10 degrees from true north, rings at their distances.
  Source(cr, kSpoke);
  cairo_set_line_width(cr, line * 0.6);
  for (int bearing = 0; bearing < 360; bearing += 10) {
    // Bearings run clockwise from the top while cairo's y grows downwards, so x takes the sine and
    // y minus the cosine: a bearing of 90 points straight right.
    const double angle = bearing * M_PI / 180;
    cairo_move_to(cr, layout.centre_x, layout.centre_y);
    cairo_line_to(cr, layout.centre_x + layout.radius * std::sin(angle),
                  layout.centre_y - layout.radius * std::cos(angle));
  }
  cairo_stroke(cr);
  Source(cr, kRing);
  cairo_set_line_width(cr, line * 0.7);
  for (const double ring : layout.rings_km) {
    // Without a new sub-path, cairo would draw a line from the end of one ring to the start of the
    // next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, layout.centre_x, layout.centre_y, ring * layout.units_per_km, 0, 2 * M_PI);
  }
  cairo_stroke(cr);

  // A log's contacts, where they are on the map.
  if (request.has_log) {
    Source(cr, kContact);
    for (const MapRequest::Contacts& contact : request.contacts) {
      double s = 0;
      const PlanePoint at = projection.Forward(contact.place, &s);
      // A contact past the rim is neither drawn nor added to the legend, whose number is therefore
      // of contacts plotted, not of the whole log.
      if (s > layout.rim_km) continue;
      cairo_new_sub_path(cr);
      cairo_arc(cr, layout.X(at), layout.Y(at), layout.font * 0.22, 0, 2 * M_PI);
      legend.contacts += contact.count;
    }
    cairo_fill(cr);
  }

  // The targets' long paths, then their short ones: out from the centre to the target, its real length.
  cairo_set_line_width(cr, line * 1.4);
  const double dash[] = {layout.font * 0.6, layout.font * 0.4};
  for (const MapTarget& target : request.targets) {
    if (!target.long_path) continue;
    Source(cr, kLongPath);
    // A long path may run off at the rim and come back onto the map elsewhere, so it is traced by
    // the clipper, not drawn as one line.
    cairo_set_dash(cr, dash, 2, 0);
    StrokeLines(cr, layout, {clipper.Geodesic(target.long_path_bearing, target.long_path_km)});
    // Back to solid, or the rim and the short paths would be dashed as well.
    cairo_set_dash(cr, nullptr, 0, 0);
  }

  // The rim, and the bearings round it.
  Source(cr, kInk);
  cairo_set_line_width(cr, line * 1.2);
  cairo_arc(cr, layout.centre_x, layout.centre_y, layout.radius, 0, 2 * M_PI);
  cairo_stroke(cr);
  Font(cr, layout.font);
  for (int bearing = 0; bearing < 360; bearing += 30) {
    // The numbers stand 1.5 font sizes outside the rim, within the 2.6 that LayoutOf keeps free
    // for them.
    const double angle = bearing * M_PI / 180, out = layout.radius + layout.font * 1.5;
    Text(cr, layout.centre_x + out * std::sin(angle), layout.centre_y - out * std::cos(angle),
         std::to_string(bearing) + "\u00B0", 0.5);
  }
  // Ring labels, just clockwise of north.
  Font(cr, layout.font * 0.85);
  Source(cr, kRing);
  for (const double ring : layout.rings_km) {
    // Four degrees puts the labels between the spokes at 0 and 10.
    const double angle = 4 * M_PI / 180, r = ring * layout.units_per_km;
    Text(cr, layout.centre_x + r * std::sin(angle) + layout.font * 0.2, layout.centre_y - r * std::cos(angle),
         DistanceLabel(ring, request.units), 0, true);
  }

  // Targets.
  Font(cr, layout.font);
  for (const MapTarget& target : request.targets) {
    double s = 0;
    PlanePoint at = projection.Forward(target.position, &s);
    MapLegend::Target placed{target.point, 0, 0, target.km_text, target.bearing_text, false};
    if (s > layout.rim_km) {
      // Past the edge of a regional map, or in the cap round the antipode: on the rim, in its direction.
      placed.beyond = true;
      // `at` lies s km from the centre, so the factor moves it along its own bearing: (3000, 4000)
      // with s 5000 and a rim of 2500 becomes (1500, 2000). There is no division by zero, as s is
      // above the rim here.
      at = {at.x * layout.rim_km / s, at.y * layout.rim_km / s};
    }
    placed.x = layout.X(at);
    placed.y = layout.Y(at);
    Source(cr, kTarget);
    // A plain line is enough for the short path, because geodesics from the centre are straight in
    // this projection.
    cairo_move_to(cr, layout.centre_x, layout.centre_y);
    cairo_line_to(cr, placed.x, placed.y);
    cairo_stroke(cr);
    cairo_arc(cr, placed.x, placed.y, layout.font * 0.35, 0, 2 * M_PI);
    cairo_fill(cr);
    // The label runs towards the middle of the page: right of the centre it ends beside the dot,
    // otherwise it starts there, which helps long labels stay on the sheet.
    const bool left = placed.x > layout.centre_x;
    Source(cr, kInk);
    Text(cr, placed.x + (left ? -1 : 1) * layout.font * 0.7, placed.y - layout.font * 0.8, target.label,
         left ? 1 : 0, true);
    legend.targets.push_back(placed);
  }
  // The centre.
  Source(cr, kInk);
  cairo_arc(cr, layout.centre_x, layout.centre_y, layout.font * 0.3, 0, 2 * M_PI);
  cairo_fill(cr);

  // The title block and the legend.
  Font(cr, layout.font * 1.6, true);
  Text(cr, request.width / 2, layout.font * 1.6, request.title, 0.5);
  Font(cr, layout.font);
  Text(cr, request.width / 2, layout.font * 3.3, request.centre_text, 0.5);
  std::string note =
      "Azimuthal equidistant on WGS-84 \u00B7 bearings from true north \u00B7 rings at " +
      DistanceLabel(layout.rings_km.empty() ? layout.rim_km : layout.rings_km[0], request.units) +
      (layout.rings_km.size() > 1 ? " steps" : "") + " \u00B7 ";
  // A radius at or past the projection's own rim draws the same map as none given, so both are
  // described by the antipode.
  note += request.radius_km > 0 && layout.rim_km < projection.RimKm()
              ? "the rim at " + DistanceLabel(layout.rim_km, request.units)
              : "the rim is the antipode";
  Font(cr, layout.font * 0.9);
  Text(cr, request.width / 2, request.height - layout.font * 2.6, note, 0.5);
  if (request.has_log) {
    const std::string counts = std::to_string(legend.contacts) + " contacts plotted \u00B7 " +
                               std::to_string(legend.squares) + " squares and " +
                               std::to_string(legend.fields) + " fields worked, shaded";
    Text(cr, request.width / 2, request.height - layout.font * 1.2, counts, 0.5);
  }
  return legend;
}

bool WriteMap(const MapRequest& request, const WorldData& world, MapFormat format, const std::string& path,
              MapLegend& legend, std::string& error) {
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case MapFormat::kSvg:
      surface = cairo_svg_surface_create(path.c_str(), request.width, request.height);
      break;
    case MapFormat::kPdf:
      surface = cairo_pdf_surface_create(path.c_str(), request.width, request.height);
      break;
    case MapFormat::kPng:
      surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(request.width),
                                           static_cast<int>(request.height));
      break;
  }
  // When creation fails, cairo returns a surface in an error state, not null, and drawing on it
  // does nothing. The status read after DrawMap therefore covers both creation and drawing, and
  // `legend` is filled even when the result is false.
  cairo_t* cr = cairo_create(surface);
  legend = DrawMap(cr, request, world);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // The PNG must be written before the surface is finished, and only if the drawing succeeded.
  if (status == CAIRO_STATUS_SUCCESS && format == MapFormat::kPng)
    status = cairo_surface_write_to_png(surface, path.c_str());
  // Finishing is what completes an SVG or PDF file, so a write error may show only now; hence the
  // second look at the status, which does not replace an earlier error.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = path + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

std::string LegendJson(const MapLegend& legend) {
  nlohmann::ordered_json object;
  const auto rounded = [](double value) { return std::round(value * 100) / 100; };
  object["size"] = {{"width", rounded(legend.width)}, {"height", rounded(legend.height)}};
  object["centre"] = {{"x", rounded(legend.centre_x)}, {"y", rounded(legend.centre_y)}};
  // Six decimals instead of two, since this can be small: 0.0047 would otherwise become 0.
  object["km_per_pixel"] = std::round(legend.km_per_pixel * 1e6) / 1e6;
  object["rim_km"] = rounded(legend.rim_km);
  object["rings_km"] = legend.rings_km;
  nlohmann::ordered_json targets = nlohmann::ordered_json::array();
  for (const MapLegend::Target& target : legend.targets) {
    nlohmann::ordered_json entry;
    entry["point"] = target.point;
    entry["pixel"] = {{"x", rounded(target.x)}, {"y", rounded(target.y)}};
    // The number is read back from the legend's text, so the two agree; the C locale keeps the
    // decimal sign a point whatever locale the process runs in.
    entry["km"] = strtod_l(target.km.c_str(), nullptr, CLocale());
    entry["bearing"] = strtod_l(target.bearing.c_str(), nullptr, CLocale());
    // Written only when true, so a reader takes its absence as false. When it is there, the pixel
    // is a place on the rim in the target's direction, not the target itself.
    if (target.beyond) entry["beyond"] = true;
    targets.push_back(entry);
  }
  object["targets"] = targets;
  if (legend.has_log) {
    object["contacts"] = legend.contacts;
    object["squares"] = legend.squares;
    object["fields"] = legend.fields;
  }
  return object.dump() + "\n";
}
