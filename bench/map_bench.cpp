// gridcalc-map's whole-earth PNG of 2000 pixels, beside its reference in the same run: cairo filling
// the land's rings and stroking the coasts and borders from the same vertices unprojected (longitude
// and latitude scaled onto the same surface). Printed: the median of the runs of each, the
// projection and its clipping alone (target: at most 3 times the reference), the whole map, and the
// peak resident memory. The number of runs is the first argument (5 by default); CI passes 1.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "map/clipping.h"
#include "map/drawing.h"
#include "map/projection.h"
#include "map/world_data.h"
#include "tests/fixtures.h"

namespace {

constexpr int kSize = 2000;

template <typename Work>
double MedianSeconds(int runs, Work work) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// The reference: the same rings and arcs, filled and stroked as they are, on the same surface.
void DrawUnprojected(const WorldData& world, const std::vector<std::vector<GeoPoint>>& rings) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  const auto x = [](const GeoPoint& p) { return (p.lon + 180) / 360 * kSize; };
  const auto y = [](const GeoPoint& p) { return (90 - p.lat) / 180 * kSize; };
  cairo_set_source_rgb(cr, 0.9, 0.9, 0.8);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const std::vector<GeoPoint>& ring : rings) {
    cairo_move_to(cr, x(ring[0]), y(ring[0]));
    for (const GeoPoint& p : ring)
      cairo_line_to(cr, x(p), y(p));
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.3, 0.4, 0.5);
  cairo_set_line_width(cr, 1);
  for (const WorldArc& arc : world.arcs) {
    if (arc.kind == WorldArc::Kind::kSeam) continue;
    cairo_move_to(cr, x(arc.points[0]), y(arc.points[0]));
    for (const GeoPoint& p : arc.points)
      cairo_line_to(cr, x(p), y(p));
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  WorldData world;
  std::string error;
  if (!ParseWorldData(ReadWholeFile(GRIDCALC_MAP_DATA), world, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::vector<std::vector<GeoPoint>> rings = world.LandRingPoints();
  std::size_t vertices = 0;
  for (const WorldArc& arc : world.arcs)
    vertices += arc.points.size();

  MapRequest request;
  request.centre = {41.7292, -72.7083};  // FN31pr
  request.width = request.height = kSize;
  const MapProjection projection(request.centre);
  const MapLayout layout = LayoutOf(request, projection);
  const MapClipper clipper(projection, layout.rim_km, 0.5 / layout.units_per_km);

  const double reference = MedianSeconds(runs, [&] { DrawUnprojected(world, rings); });
  std::size_t drawn = 0;
  const double projecting = MedianSeconds(runs, [&] {
    const WorldOnMap on_map = ProjectWorld(world, clipper, true);
    drawn = 0;
    for (const std::vector<ClippedLine>* lines : {&on_map.coasts, &on_map.borders})
      for (const ClippedLine& line : *lines)
        for (const ClippedPiece& piece : line)
          drawn += piece.points.size();
  });
  const double whole = MedianSeconds(runs, [&] {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    DrawMap(cr, request, world);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  });
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  std::printf("map of the whole earth from FN31pr, PNG %d px, %zu vertices (median of %d runs)\n", kSize,
              vertices, runs);
  std::printf("  reference: cairo fills and strokes them unprojected   %8.1f ms\n", reference * 1e3);
  std::printf(
      "  projection and clipping (%zu points stroked)     %8.1f ms  (%.2fx the reference; target at most "
      "3x)\n",
      drawn, projecting * 1e3, projecting / reference);
  std::printf("  the whole map drawn (grid, labels, land, strokes)     %8.1f ms  (%.2fx)\n", whole * 1e3,
              whole / reference);
  std::printf("  peak resident memory                                  %8ld KiB\n", usage.ru_maxrss);
  return 0;
}
