// The projection and the rim: rings through the points the distance command puts at their distance,
// targets at their projected pixels on their own bearing, and the cap that keeps the cut locus off
// the map.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>

#include "core/geodesic.h"
#include "core/longitude.h"
#include "map/clipping.h"
#include "map/drawing.h"
#include "map/projection.h"
#include "tests/map_harness.h"

namespace {

const GeographicLib::Geodesic& Earth() {
  return GeographicLib::Geodesic::WGS84();
}

GeoPoint DirectFrom(GeoPoint from, double azimuth, double km) {
  GeoPoint to;
  Earth().Direct(from.lat, from.lon, azimuth, km * 1000, to.lat, to.lon);
  return to;
}

TEST(MapProjection, RingsPassThroughThePointsTheDistanceCommandPutsAtTheirDistance) {
  // A whole-earth PNG of 2000 pixels, as the benchmark draws: the ring at D km and every point
  // `distance` reports at D km, all round, agree to half a pixel.
  for (const MapTestCentre& test : kMapTestCentres) {
    const GeoPoint centre = test.point;
    const MapProjection projection(centre);
    MapRequest request;
    request.centre = centre;
    request.width = request.height = 2000;
    const MapLayout layout = LayoutOf(request, projection);
    for (const double km : {500.0, 2500.0, 7500.0, 12500.0, 17500.0, 19500.0}) {
      for (int azimuth = 0; azimuth < 360; azimuth += 15) {
        const GeoPoint point = DirectFrom(centre, azimuth, km);
        const DistanceBearingAnswer answer =
            FindDistanceBearing(centre.lat, WestFromEast(centre.lon), point.lat, WestFromEast(point.lon));
        ASSERT_EQ(answer.refusal, Refusal::kNone);
        double s = 0;
        projection.Forward(point, &s);
        EXPECT_NEAR(s * layout.units_per_km, answer.result.distance_km * layout.units_per_km, 0.5)
            << centre.lat << "," << centre.lon << " " << km << " km at " << azimuth;
        EXPECT_NEAR(answer.result.distance_km * layout.units_per_km, km * layout.units_per_km, 0.5);
      }
    }
  }
}

TEST(MapProjection, TargetsLieAtTheirProjectedPixelsOnTheirBearing) {
  const GeoPoint centre{41.7292, -72.7083};
  MapRequest request;
  request.centre = centre;
  request.width = request.height = 1000;
  const struct {
    GeoPoint point;
  } targets[] = {{{52.5, 13.4}}, {{-33.9, 151.2}}, {{35.7, 139.7}}, {{-41.0, 107.0}}, {{-54.8, -68.3}}};
  for (const auto& entry : targets) {
    const DistanceBearingAnswer answer = FindDistanceBearing(centre.lat, WestFromEast(centre.lon),
                                                             entry.point.lat, WestFromEast(entry.point.lon));
    MapTarget target;
    target.point = "t";
    target.position = entry.point;
    target.km = answer.result.distance_km;
    target.bearing = answer.result.bearing12;
    request.targets.push_back(target);
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 1000);
  cairo_t* cr = cairo_create(surface);
  const MapLegend legend = DrawMap(cr, request, TestWorld());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);

  const MapProjection projection(centre);
  const MapLayout layout = LayoutOf(request, projection);
  ASSERT_EQ(legend.targets.size(), std::size(targets));
  for (std::size_t i = 0; i < legend.targets.size(); ++i) {
    double s = 0;
    const PlanePoint at = projection.Forward(targets[i].point, &s);
    // One target lies in the cap round the antipode: it is drawn on the rim, in its direction.
    EXPECT_EQ(legend.targets[i].beyond, s > projection.RimKm());
    const double scale = legend.targets[i].beyond ? projection.RimKm() / s : 1;
    EXPECT_NEAR(legend.targets[i].x, layout.X({at.x * scale, at.y * scale}), 1e-9);
    EXPECT_NEAR(legend.targets[i].y, layout.Y({at.x * scale, at.y * scale}), 1e-9);
    // The spoke's direction on the map is the exact geodesic's bearing, and the label's bearing (the
    // formula's) within its accuracy.
    double s12 = 0, azi1 = 0, azi2 = 0;
    Earth().Inverse(centre.lat, centre.lon, targets[i].point.lat, targets[i].point.lon, s12, azi1, azi2);
    const double drawn =
        std::atan2(legend.targets[i].x - legend.centre_x, legend.centre_y - legend.targets[i].y);
    EXPECT_NEAR(std::remainder(drawn * 180 / M_PI - azi1, 360), 0, 1e-9);
    EXPECT_NEAR(std::remainder(drawn * 180 / M_PI - request.targets[i].bearing, 360), 0, 0.01);
    EXPECT_NEAR(std::hypot(legend.targets[i].x - legend.centre_x, legend.targets[i].y - legend.centre_y),
                std::min(request.targets[i].km, projection.RimKm()) / legend.km_per_pixel, 0.5);
  }
}

TEST(MapProjection, TheCapAroundTheAntipodeCoversTheTearOfTheCutLocus) {
  // Across the antipodal parallel near the antipode the exact projection jumps by tens of degrees of
  // bearing; both sides lie beyond the rim, and just inside the rim the map is continuous.
  for (const GeoPoint centre : {GeoPoint{45, 0}, GeoPoint{21.3069, -157.8583}, GeoPoint{-30, 100}}) {
    const MapProjection projection(centre);
    const GeoPoint antipode = projection.antipode();
    double s_north = 0, s_south = 0;
    const PlanePoint north = projection.Forward({antipode.lat + 0.05, antipode.lon + 0.1}, &s_north);
    const PlanePoint south = projection.Forward({antipode.lat - 0.05, antipode.lon + 0.1}, &s_south);
    const double bearing_jump = std::fabs(
        std::remainder((std::atan2(north.x, north.y) - std::atan2(south.x, south.y)) * 180 / M_PI, 360));
    EXPECT_GT(bearing_jump, 20) << centre.lat;
    EXPECT_GT(s_north, projection.RimKm());
    EXPECT_GT(s_south, projection.RimKm());
    // The rim lies within the cap's width of the antipode's distance, and above every ring.
    double s_antipode = 0;
    projection.Forward(antipode, &s_antipode);
    EXPECT_GT(projection.RimKm(), s_antipode - 2 * kAntipodalCapKm);
    EXPECT_LT(projection.RimKm(), s_antipode - 0.5 * kAntipodalCapKm);
  }
}

TEST(MapProjection, RoundRingsFitTheRadius) {
  EXPECT_EQ(RoundRings(19900, MapUnits::kKm),
            (std::vector<double>{2500, 5000, 7500, 10000, 12500, 15000, 17500}));
  EXPECT_EQ(RoundRings(3000, MapUnits::kKm), (std::vector<double>{500, 1000, 1500, 2000, 2500}));
  const std::vector<double> miles = RoundRings(19900, MapUnits::kMiles);
  ASSERT_EQ(miles.size(), 5u);
  EXPECT_DOUBLE_EQ(miles[0], 2000 * 1.609344);
}

}  // namespace
