// The traps of drawing the earth from one point: land that holds the antipode, edges that pass near
// it, the seams of the data, grid edges along parallels and lines cut at the rim; and the land's
// share of the disc against point-in-polygon on a coarse grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "map/clipping.h"
#include "map/drawing.h"
#include "map/projection.h"
#include "tests/map_harness.h"

namespace {

double Distance(PlanePoint a, PlanePoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The land's share of the disc as drawn: the land filled in black on a PNG surface, counted in pixels.
double DrawnLandFraction(GeoPoint centre, int size) {
  MapRequest request;
  request.centre = centre;
  request.width = request.height = size;
  const MapProjection projection(centre);
  const MapLayout layout = LayoutOf(request, projection);
  const MapClipper clipper(projection, layout.rim_km, 0.5 / layout.units_per_km);
  const WorldOnMap world = ProjectWorld(TestWorld(), clipper, false);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  FillLand(cr, layout, world);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  double land = 0, disc = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      if (std::hypot(x + 0.5 - layout.centre_x, y + 0.5 - layout.centre_y) > layout.radius) continue;
      ++disc;
      land += data[y * stride + x] / 255.0;
    }
  cairo_surface_destroy(surface);
  return land / disc;
}

// The same share found without the drawing: each point of a coarse grid over the disc taken back to
// the earth and looked up in the land's rings.
double ReferenceLandFraction(GeoPoint centre, int steps) {
  const MapProjection projection(centre);
  const LandRings land(TestWorld());
  const double rim = projection.RimKm();
  double inside = 0, all = 0;
  for (int i = 0; i < steps; ++i)
    for (int j = 0; j < steps; ++j) {
      const PlanePoint point{(2 * (i + 0.5) / steps - 1) * rim, (2 * (j + 0.5) / steps - 1) * rim};
      if (std::hypot(point.x, point.y) > rim) continue;
      ++all;
      if (land.Holds(projection.Reverse(point))) ++inside;
    }
  return inside / all;
}

TEST(MapClipping, TheLandsShareOfTheDiscAgreesWithPointInPolygon) {
  // Done naively, land that holds the antipode (Botswana for Honolulu, China for Salta, New Zealand
  // for Madrid, Spain for Wellington) fills the whole disc, or none of it where it should.
  for (std::size_t i = 0; i < std::size(kMapTestCentres); ++i) {
    const double drawn = DrawnLandFraction(kMapTestCentres[i].point, 500);
    const double reference = ReferenceLandFraction(kMapTestCentres[i].point, 90);
    std::printf("land fraction from %s: drawn %.4f, point-in-polygon %.4f\n", kMapTestCentres[i].name, drawn,
                reference);
    EXPECT_NEAR(drawn, reference, 0.02) << kMapTestCentres[i].name;
    EXPECT_GT(drawn, 0.15) << kMapTestCentres[i].name;
    EXPECT_LT(drawn, 0.45) << kMapTestCentres[i].name;
  }
}

TEST(MapClipping, LandThatHoldsTheAntipodeBecomesTheDiscLessItsOutside) {
  // Honolulu's antipode in Botswana and Salta's in China lie deep in land: land all round the rim.
  for (const GeoPoint centre : {GeoPoint{21.3069, -157.8583}, GeoPoint{-24.7821, -65.4232}}) {
    const MapProjection projection(centre);
    const MapClipper clipper(projection, projection.RimKm(), 10);
    const WorldOnMap world = ProjectWorld(TestWorld(), clipper, false);
    const LandRings land(TestWorld());
    ASSERT_TRUE(land.Holds(projection.antipode()));
    // All round the rim, just inside it, the land is filled.
    for (int bearing = 0; bearing < 360; bearing += 30) {
      const double angle = bearing * M_PI / 180, r = projection.RimKm() - 1;
      EXPECT_TRUE(InsidePolylines(world.land, {r * std::sin(angle), r * std::cos(angle)})) << bearing;
    }
    // Both cities are on land, and so is the centre of the map.
    EXPECT_TRUE(InsidePolylines(world.land, {0.01, 0.01}));
  }
  // Everywhere on the map the fill is the land the rings hold (Madrid's antipode is on New Zealand's
  // coast, so the rim is land on one side only).
  for (const GeoPoint centre : {GeoPoint{40.4168, -3.7038}, GeoPoint{21.3069, -157.8583}}) {
    const MapProjection projection(centre);
    const MapClipper clipper(projection, projection.RimKm(), 10);
    const WorldOnMap world = ProjectWorld(TestWorld(), clipper, false);
    const LandRings land(TestWorld());
    int disagree = 0;
    for (int bearing = 0; bearing < 360; bearing += 5)
      for (const double r : {0.3, 0.6, 0.9, 0.999}) {
        const double angle = bearing * M_PI / 180;
        const PlanePoint point{r * projection.RimKm() * std::sin(angle),
                               r * projection.RimKm() * std::cos(angle)};
        if (InsidePolylines(world.land, point) != land.Holds(projection.Reverse(point))) ++disagree;
      }
    // A point within a few km of a coast may fall either side of the drawn one.
    EXPECT_LE(disagree, 3);
  }
}

TEST(MapClipping, RingContainmentFollowsTheRingsOrientation) {
  // A square walked clockwise holds its inside; walked anticlockwise, everything else; a ring round a
  // pole running East holds the south side, running West the north.
  const std::vector<GeoPoint> clockwise = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const std::vector<GeoPoint> anticlockwise(clockwise.rbegin(), clockwise.rend());
  EXPECT_TRUE(RightOfRing(clockwise, {5, 5}));
  EXPECT_FALSE(RightOfRing(clockwise, {20, 5}));
  EXPECT_FALSE(RightOfRing(anticlockwise, {5, 5}));
  EXPECT_TRUE(RightOfRing(anticlockwise, {-30, 100}));
  std::vector<GeoPoint> eastward;
  for (int lon = -180; lon < 180; lon += 30)
    eastward.push_back({-70, static_cast<double>(lon)});
  const std::vector<GeoPoint> westward(eastward.rbegin(), eastward.rend());
  EXPECT_TRUE(RightOfRing(eastward, {-89, 45}));
  EXPECT_FALSE(RightOfRing(eastward, {0, 45}));
  EXPECT_TRUE(RightOfRing(westward, {0, 45}));
  // One across the 180th meridian, its edges the short way round.
  const std::vector<GeoPoint> across = {{10, 175}, {10, -175}, {0, -175}, {0, 175}};
  EXPECT_TRUE(RightOfRing(across, {5, 179.5}));
  EXPECT_TRUE(RightOfRing(across, {5, -179.5}));
  EXPECT_FALSE(RightOfRing(across, {5, 0}));
  // The land itself: Antarctica's pole, Botswana, the open Pacific, the Caspian Sea.
  const LandRings land(TestWorld());
  EXPECT_TRUE(land.Holds({-89.99, 0}));
  EXPECT_TRUE(land.Holds({-22, 24}));
  EXPECT_FALSE(land.Holds({0, -150}));
  EXPECT_FALSE(land.Holds({42, 50.5}));
}

TEST(MapClipping, NoStrokedSegmentJumpsAcrossTheDisc) {
  for (std::size_t i = 0; i < std::size(kMapTestCentres); ++i) {
    const MapProjection projection(kMapTestCentres[i].point);
    const double tolerance = 10;  // km: half a pixel of a 2000-pixel map
    const MapClipper clipper(projection, projection.RimKm(), tolerance);
    const WorldOnMap world = ProjectWorld(TestWorld(), clipper, true);
    double longest = 0;
    for (const std::vector<ClippedLine>* lines : {&world.coasts, &world.borders})
      for (const ClippedLine& line : *lines)
        for (const ClippedPiece& piece : line)
          for (std::size_t k = 1; k < piece.points.size(); ++k) {
            longest = std::max(longest, Distance(piece.points[k - 1], piece.points[k]));
            ASSERT_LE(std::hypot(piece.points[k].x, piece.points[k].y), clipper.clip_km() + 1e-6);
          }
    EXPECT_LE(longest, 2 * tolerance) << kMapTestCentres[i].name;
  }
}

TEST(MapClipping, AMeridianThroughTheAntipodeIsCutAtTheRimOnBothSides) {
  const GeoPoint centre{45, 10};
  const MapProjection projection(centre);
  const MapClipper clipper(projection, projection.RimKm(), 10);
  std::vector<GeoPoint> meridian;
  for (double lat = 0; lat >= -89; lat -= 1)
    meridian.push_back({lat, -170});
  const ClippedLine line = clipper.Line(meridian);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_TRUE(line[0].to_rim);
  EXPECT_TRUE(line[1].from_rim);
  EXPECT_NEAR(std::hypot(line[0].points.back().x, line[0].points.back().y), clipper.clip_km(), 1e-6);
  // The two ends on the rim lie on opposite sides of the disc: the meridian passes the antipode.
  EXPECT_GT(Distance(line[0].points.back(), line[1].points.front()), clipper.clip_km());
}

TEST(MapClipping, SeamsAreNotStroked) {
  // From the South Pole, the seam along the 180th meridian would run from Antarctica's coast to the
  // centre, and the bottom edge of the data circles it; no coast is stroked within 400 km of it.
  const MapProjection projection({-90, 0});
  const MapClipper clipper(projection, projection.RimKm(), 5);
  const WorldOnMap world = ProjectWorld(TestWorld(), clipper, true);
  double nearest = 1e9;
  for (const std::vector<ClippedLine>* lines : {&world.coasts, &world.borders})
    for (const ClippedLine& line : *lines)
      for (const ClippedPiece& piece : line)
        for (const PlanePoint point : piece.points)
          nearest = std::min(nearest, std::hypot(point.x, point.y));
  EXPECT_GT(nearest, 400);
  // The data marks its seams: the closing edges on the 180th meridian and the pole.
  std::size_t seams = 0;
  for (const WorldArc& arc : TestWorld().arcs)
    if (arc.kind == WorldArc::Kind::kSeam) {
      ++seams;
      for (const GeoPoint point : arc.points)
        EXPECT_TRUE(std::fabs(point.lon) == 180 || point.lat < -89.9);
    }
  EXPECT_GE(seams, 5u);
}

TEST(MapClipping, AnEdgeAcrossThe180thMeridianGoesTheShortWay) {
  const MapProjection projection({0, 180});
  const MapClipper clipper(projection, projection.RimKm(), 1);
  const std::vector<GeoPoint> edge = {{0, 179.9}, {0, -179.9}};
  const ClippedLine line = clipper.Line(edge);
  ASSERT_EQ(line.size(), 1u);
  double length = 0;
  for (std::size_t k = 1; k < line[0].points.size(); ++k)
    length += Distance(line[0].points[k - 1], line[0].points[k]);
  EXPECT_NEAR(length, 22.26, 0.05);
}

TEST(MapClipping, GridEdgesFollowParallels) {
  // From 0/0 the edge along 40 N from 10 W to 10 E passes through 40 N 0 E, not through the great
  // circle's midpoint, some 60 km further north.
  const MapProjection projection({0, 0});
  const MapClipper clipper(projection, projection.RimKm(), 0.5);
  const std::vector<GeoPoint> edge = {{40, -10}, {40, 10}};
  const ClippedLine line = clipper.Line(edge);
  ASSERT_EQ(line.size(), 1u);
  const PlanePoint middle = projection.Forward({40, 0});
  double nearest = 1e9;
  for (const PlanePoint point : line[0].points)
    nearest = std::min(nearest, Distance(point, middle));
  EXPECT_LT(nearest, 0.5);
}

TEST(MapClipping, ASquareThatHoldsTheAntipodeIsInvertedLikeLand) {
  // FN31pr; its antipode is in the Indian Ocean, in field ME, which holds the whole cap round it.
  const GeoPoint centre{41.7292, -72.7083};
  const MapProjection projection(centre);
  const MapClipper clipper(projection, projection.RimKm(), 5);
  const auto area_of = [&](double south, double west) {
    const GeoPoint corners[] = {
        {south, west}, {south, west + 20}, {south + 10, west + 20}, {south + 10, west}, {south, west}};
    return ClipArea(clipper, {clipper.Line(corners)}, [&](GeoPoint point) {
      return point.lat >= south && point.lat <= south + 10 && point.lon >= west && point.lon <= west + 20;
    });
  };
  const double south = -50, west = 100;  // ME
  const std::vector<Polyline> holding = area_of(south, west);
  for (int bearing = 0; bearing < 360; bearing += 45) {
    const double angle = bearing * M_PI / 180, r = clipper.clip_km() - 1;
    EXPECT_TRUE(InsidePolylines(holding, {r * std::sin(angle), r * std::cos(angle)})) << bearing;
  }
  EXPECT_FALSE(InsidePolylines(holding, {0.01, 0.01}));
  // The field north of it, MF, is a patch near the rim, the centre outside it.
  const std::vector<Polyline> beside = area_of(south + 10, west);
  EXPECT_FALSE(InsidePolylines(beside, {0.01, 0.01}));
  const PlanePoint in_it = projection.Forward({south + 15, west + 10});
  EXPECT_TRUE(InsidePolylines(beside, in_it));
}

TEST(MapClipping, NonRadialLinesAreCutAtTheRim) {
  // A regional map of 2000 km: a parallel across its edge, and a long path, stop on the rim.
  const GeoPoint centre{41.7292, -72.7083};
  const MapProjection projection(centre);
  const MapClipper regional(projection, 2000, 1);
  std::vector<GeoPoint> parallel;
  for (double lon = -110; lon <= -40; lon += 1)
    parallel.push_back({45, lon});
  const ClippedLine cut = regional.Line(parallel);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_TRUE(cut[0].from_rim);
  EXPECT_TRUE(cut[0].to_rim);
  EXPECT_NEAR(std::hypot(cut[0].points.front().x, cut[0].points.front().y), 2000, 1e-6);
  EXPECT_NEAR(std::hypot(cut[0].points.back().x, cut[0].points.back().y), 2000, 1e-6);

  // The long way to JO62 on the whole earth: out on the reversed spoke to the rim, and from the rim on
  // the other side in to the target.
  const MapClipper whole(projection, projection.RimKm(), 5);
  const ClippedLine long_path = whole.Geodesic(227.24, 40075 - 6222);
  ASSERT_EQ(long_path.size(), 2u);
  EXPECT_TRUE(long_path[0].to_rim);
  EXPECT_TRUE(long_path[1].from_rim);
  EXPECT_FALSE(long_path[1].to_rim);
  for (const ClippedPiece& piece : long_path)
    for (const PlanePoint point : piece.points)
      EXPECT_LE(std::hypot(point.x, point.y), whole.clip_km() + 1e-6);
}

}  // namespace
