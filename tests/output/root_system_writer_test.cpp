// The root system writer: sockets, root tubes, the quadrant scan, the
// junction band and their vertex maps.

#include "output/root_system_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "output/ring_quads.h"
#include "output/root_system.h"
#include "output/tube_fixtures.h"

namespace gc::testing {
namespace {

// Builds root systems and writes them under a trunk ring, then checks the sockets, the root tubes
// and the junction band that ties the upper sockets to the trunk. Most checks go by index: the
// helpers reproduce the order in which points and polygons are made, so a change to that order
// breaks them together. The write method does the whole run of seeding, building, making the trunk
// ring and writing. The band is the last n + 1 polygons, after 24 quads for each root.
constexpr double kBase = 10.0;  // the trunk's base thickness in units of trunkThickness
constexpr int kTrunkPoints = 4;
// Each root accounts for one socket pair and six rings of four points.
constexpr int kPointsPerRoot = 2 + 24;

class RootSystemWriterTest : public ::testing::Test {
 protected:
  RootSystemWriterTest() { fillTubeContext(context, generator); }

  // Builds n roots from seed and writes them under a trunk ring of four
  // points made first.
  void write(int n, bool subdivide = false, Vec3 offset = {}, double turn = 0.0, int seed = 30) {
    // The count goes into the context as well as to buildRoots, because the writer and the index
    // helpers take it from there.
    context.numberOfRoots = n;
    generator.reseed(seed);
    buildRoots(context, n, kBase);
    // The trunk points all lie at the origin, as just their indices matter to these tests.
    for (int k = 0; k < 4; ++k) trunk[k] = mesh.addPoint({});
    writeRootSystem(context, mesh, subdivide, &trunk, offset, turn);
  }

  int n() const { return context.numberOfRoots; }
  // Creation order: pair 0, then per root the next pair and the root's tube.
  int lower(int k) const { return k == 0 ? kTrunkPoints : kTrunkPoints + 2 + (k - 1) * kPointsPerRoot; }
  // The upper socket directly follows its lower one. The pairs start at points 4, 6, 32 and 58, as
  // the first two pairs are made before any tube.
  int upper(int k) const { return lower(k) + 1; }
  // A tube comes after the socket pair on its far side. The last root closes on pair 0, so no new
  // pair precedes it: with five roots, root 0 starts at point 8 and root 4 at 110, and the last
  // point is 133.
  int ringPoint(int root, int ring, int corner) const {
    return kTrunkPoints + 2 + root * kPointsPerRoot + (root + 1 < n() ? 2 : 0) + ring * 4 + corner;
  }

  std::vector<FakeMesh::Polygon> junction() const {
    return {foreground.polygons.end() - (n() + 1), foreground.polygons.end()};
  }
  int junctionIndex(int k) const { return static_cast<int>(foreground.polygons.size()) - (n() + 1) + k; }

  float vBase() const {
    return static_cast<float>(context.trunkBaseFactor * context.trunkThickness / context.referenceLength);
  }

  RandomSource generator{1u};
  OutputContext context;
  FakeMesh foreground;
  host::MeshEdit mesh{foreground.op()};
  TubeRing trunk{};
};

TEST_F(RootSystemWriterTest, FiveRootsMakeTwoFansTheClosingTriangleAndThreeQuads) {
  for (int seed : {30, 1, 77, -7}) {
    SCOPED_TRACE(seed);
    // The fake mesh keeps adding to its lists, so it is emptied to let indices start from 0 again.
    foreground.points.clear();
    foreground.polygons.clear();
    foreground.maps.clear();
    write(5, false, {}, 0.0, seed);

    // With steps of 68 to 84 degrees, sockets 0 and 1 fall in the first quadrant and sockets 2, 3
    // and 4 in one each of the others, whatever the seed. The first three bounds name the first
    // socket past each quadrant, and the last is n + 1.
    EXPECT_EQ(context.quadrantBounds, (std::array<std::int32_t, 4>{2, 3, 4, 6}));
    EXPECT_EQ(foreground.points.size(), static_cast<std::size_t>(kTrunkPoints + 2 * 5 + 24 * 5));
    ASSERT_EQ(foreground.polygons.size(), static_cast<std::size_t>(24 * 5 + 5 + 1));
    const std::vector<std::vector<int>> expected{
        {0 + 2, upper(0), upper(1)},             // fan, quadrant 0 on trunk corner 2
        {0 + 1, upper(4), upper(0)},             // fan, quadrant 3 on trunk corner 1
        {2, 1, upper(0)},                        // closing triangle
        {3, 2, upper(1), upper(2)},              // closing quads
        {0, 3, upper(2), upper(3)},
        {1, 0, upper(3), upper(4)},
    };
    const auto band = junction();
    for (std::size_t i = 0; i < band.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(band[i].points, expected[i]);
      EXPECT_EQ(band[i].surface, "GC_trunk");
      EXPECT_TRUE(band[i].tags.empty());
    }
  }
}

TEST_F(RootSystemWriterTest, SocketsSitBelowTheRingWithTheirOwnMaps) {
  write(5);
  const double b = kBase * context.trunkThickness + context.tipsThickness;
  // A root's thickness is half the chord between its sockets, so w is the full chord of the first
  // root. Every pair uses this same drop, not its own root's.
  const double w = 2 * context.branchThickness * context.roots->root->thickness;
  // The u value starts at 0.375 and rises by a fifth per socket, less 1 once it passes 1. The last
  // value is written as a float subtraction because its low bits differ from those of 0.175f, and
  // the comparison is exact.
  const float u[] = {0.375f, 0.575f, 0.775f, 0.975f, 1.175f - 1.0f};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const Vec3& d = context.ringDirections[k];
    EXPECT_EQ(pointAt(foreground, lower(k)), (d - Vec3{0.0, b + w, 0.0}));
    EXPECT_EQ(pointAt(foreground, upper(k)), (d - Vec3{0.0, b, 0.0}));
    for (int point : {lower(k), upper(k)}) {
      EXPECT_EQ(mapValues(foreground, "GC_range", point), (std::vector<std::vector<float>>{{-1.0f}}));
      EXPECT_EQ(mapValues(foreground, "GC_thick", point), (std::vector<std::vector<float>>{{0.0f}}));
      EXPECT_EQ(mapValues(foreground, "GC_branch", point), (std::vector<std::vector<float>>{{u[k], 0.0f}}));
      EXPECT_TRUE(mapValues(foreground, "GC_vectors", point).empty());
      EXPECT_TRUE(mapValues(foreground, "GC_density", point).empty());
    }
  }
  // A pair's maps follow both its points: ranges, thicknesses, then texture.
  std::vector<std::pair<std::string, int>> first;
  for (std::size_t i = 0; i < 6; ++i) first.emplace_back(foreground.maps[i].name, foreground.maps[i].point);
  EXPECT_EQ(first, (std::vector<std::pair<std::string, int>>{{"GC_range", lower(0)},
                                                             {"GC_range", upper(0)},
                                                             {"GC_thick", lower(0)},
                                                             {"GC_thick", upper(0)},
                                                             {"GC_branch", lower(0)},
                                                             {"GC_branch", upper(0)}}));
}

TEST_F(RootSystemWriterTest, OnlyTheClosingQuadOfCornerZeroCarriesAJunctionSeam) {
  write(5);
  std::vector<FakeMesh::MapValue> seams;
  for (const auto& value : polygonValues(foreground)) {
    if (value.polygon >= junctionIndex(0)) seams.push_back(value);
  }
  ASSERT_EQ(seams.size(), 1u);
  // Band polygon 4 follows two fans, the closing triangle and one quad. It joins trunk corners 0
  // and 3 to sockets 2 and 3. The next quad also touches corner 0 but carries no seam value.
  EXPECT_EQ(seams[0].polygon, junctionIndex(4));
  EXPECT_EQ(seams[0].point, 0);
  EXPECT_EQ(seams[0].values, (std::vector<float>{1.1f, vBase()}));
}

TEST_F(RootSystemWriterTest, EachRootTubeStartsOnItsSocketsAndCountsTenthsAlong) {
  write(5);
  for (int root = 0; root < 5; ++root) {
    SCOPED_TRACE(root);
    // The last root ends on the sockets the first one starts from, so the index wraps to 0.
    const int next = (root + 1) % 5;
    const auto& firstQuad = foreground.polygons[static_cast<std::size_t>(root * 24)];
    // The tube's start ring is made of sockets, not of new points: corner 0 is this root's upper
    // socket, corner 1 its lower and corner 2 the next root's lower.
    EXPECT_EQ(firstQuad.points, (std::vector<int>{upper(root), lower(root), ringPoint(root, 0, 1), ringPoint(root, 0, 0)}));
    const auto& secondQuad = foreground.polygons[static_cast<std::size_t>(root * 24 + 1)];
    EXPECT_EQ(secondQuad.points[1], lower(next));
    EXPECT_EQ(secondQuad.points[0], lower(root));
    for (int ring = 0; ring < 6; ++ring) {
      const float v = static_cast<float>((ring + 1) / 10.0);
      for (int corner = 0; corner < 4; ++corner) {
        const int point = ringPoint(root, ring, corner);
        EXPECT_EQ(mapValues(foreground, "GC_branch", point),
                  (std::vector<std::vector<float>>{{static_cast<float>(corner * 0.25), v}}));
        EXPECT_EQ(mapValues(foreground, "GC_range", point), (std::vector<std::vector<float>>{{-1.0f}}));
        EXPECT_TRUE(mapValues(foreground, "GC_vectors", point).empty());
      }
      // Each ring has four quads and the fourth closes it, so this is where the ring's two seam
      // values sit. The sockets count as v = 0 and the six rings as 0.1 to 0.6.
      const int closing = root * 24 + ring * 4 + 3;
      const int previousCorner0 = ring == 0 ? upper(root) : ringPoint(root, ring - 1, 0);
      EXPECT_EQ(mapValues(foreground, "GC_branch", ringPoint(root, ring, 0), closing),
                (std::vector<std::vector<float>>{{1.0f, v}}));
      EXPECT_EQ(mapValues(foreground, "GC_branch", previousCorner0, closing),
                (std::vector<std::vector<float>>{{1.0f, static_cast<float>(ring / 10.0)}}));
    }
    for (int q = 0; q < 24; ++q) {
      const auto& quad = foreground.polygons[static_cast<std::size_t>(root * 24 + q)];
      EXPECT_EQ(quad.surface, "GC_root");
      EXPECT_TRUE(quad.tags.empty());
    }
  }
}

TEST_F(RootSystemWriterTest, SubdivisionChangesOnlyThePolygonType) {
  write(5, false);
  FakeMesh faces;
  // Swapping keeps the first result and leaves the foreground's lists empty, so the second write
  // numbers from 0. Both writes use the same seed, which is why the points can be compared
  // exactly.
  std::swap(faces.points, foreground.points);
  std::swap(faces.polygons, foreground.polygons);
  std::swap(faces.maps, foreground.maps);
  write(5, true);
  ASSERT_EQ(foreground.polygons.size(), faces.polygons.size());
  EXPECT_EQ(foreground.points, faces.points);
  for (std::size_t i = 0; i < faces.polygons.size(); ++i) {
    EXPECT_EQ(faces.polygons[i].type, GC_TYPE_FACE);
    EXPECT_EQ(foreground.polygons[i].type, GC_TYPE_PTCH);
    EXPECT_EQ(foreground.polygons[i].points, faces.polygons[i].points);
    EXPECT_EQ(foreground.polygons[i].surface, faces.polygons[i].surface);
  }
  ASSERT_EQ(foreground.maps.size(), faces.maps.size());
  for (std::size_t i = 0; i < faces.maps.size(); ++i) EXPECT_EQ(foreground.maps[i].values, faces.maps[i].values);
}

TEST_F(RootSystemWriterTest, WeightMapFlagsOffLeaveOnlyTheTextureMap) {
  context.assignRangeMap = 0;
  context.assignThickMap = 0;
  write(5);
  // Without this check the loop would pass on an empty list. The texture map has to be there even
  // with both weight maps switched off.
  ASSERT_FALSE(foreground.maps.empty());
  for (const auto& m : foreground.maps) EXPECT_EQ(m.name, "GC_branch");
}

TEST_F(RootSystemWriterTest, TurnAndOffsetMoveEverythingButTheJunctionsCorners) {
  write(5);
  FakeMesh still;
  std::swap(still.points, foreground.points);
  std::swap(still.polygons, foreground.polygons);
  const Vec3 offset{5.0, 0.5, -2.0};
  const double turn = 1.3;
  write(5, false, offset, turn);
  ASSERT_EQ(foreground.points.size(), still.points.size());
  // The trunk's own points were made by the test and are not moved by the writer, so the
  // comparison starts after them.
  for (int i = kTrunkPoints; i < static_cast<int>(still.points.size()); ++i) {
    const Vec3 expected = rotateY(pointAt(still, i), turn) + offset;
    const Vec3 moved = pointAt(foreground, i);
    EXPECT_NEAR(moved.x, expected.x, 1e-12) << i;
    EXPECT_NEAR(moved.y, expected.y, 1e-12) << i;
    EXPECT_NEAR(moved.z, expected.z, 1e-12) << i;
  }
  for (std::size_t i = 0; i < still.polygons.size(); ++i) EXPECT_EQ(foreground.polygons[i].points, still.polygons[i].points);
  // Quadrants are counted on the directions as built, before the turn. Were they counted on the
  // turned sockets, 1.3 radians could shift the bounds and tie sockets to other trunk corners.
  EXPECT_EQ(context.quadrantBounds, (std::array<std::int32_t, 4>{2, 3, 4, 6}));
}

TEST_F(RootSystemWriterTest, ManyRootsCloseTheBandWithOnePolygonPerSocketPair) {
  int fanSeams = 0;
  for (int n : {6, 7, 9, 12, 16}) {
    SCOPED_TRACE(n);
    foreground.points.clear();
    foreground.polygons.clear();
    foreground.maps.clear();
    write(n, false, {}, 0.0, n);
    ASSERT_EQ(foreground.polygons.size(), static_cast<std::size_t>(24 * n + n + 1));
    // Each band polygon spans one pair of neighbouring upper sockets, every
    // pair once, and the closing triangle fills the gap at socket 0.
    std::multiset<std::pair<int, int>> pairs;
    int cornerZeroFans = 0;
    // The seam socket lies three eighths of n + 1 back from the end, rounded down: socket 4 for 6
    // roots, 5 for 7 and 10 for 16.
    const int seamSocket = static_cast<int>((n + 1) - (n + 1) * 0.375);
    int seamSocketFans = 0;
    const auto band = junction();
    for (std::size_t i = 0; i < band.size(); ++i) {
      const auto& p = band[i].points;
      // The band ends with the closing triangle and three quads, so the triangle is fourth from
      // the end. It touches a single socket and adds no pair.
      if (i == band.size() - 4) {
        EXPECT_EQ(p, (std::vector<int>{2, 1, upper(0)}));
        continue;
      }
      // Fans and quads alike list their two sockets last, so one rule reads the pair from both.
      const int a = p[p.size() - 2];
      const int b = p[p.size() - 1];
      pairs.insert({a, b});
      if (p.size() == 3 && p[0] == 0) {
        // Upper socket numbers rise with the socket, as in 5, 7, 33, so comparing point numbers
        // compares positions round the ring.
        if (b <= upper(seamSocket)) ++cornerZeroFans;  // corner 0 fans never wrap to socket 0
      }
      if (p.size() == 3 && b == upper(seamSocket)) ++seamSocketFans;
    }
    std::multiset<std::pair<int, int>> expected;
    // Pair l runs from socket l - 1 to l, with socket n wrapping to 0. The multiset makes a pair
    // covered twice fail as well as one left out.
    for (int l = 1; l <= n; ++l) expected.insert({upper(l - 1), upper(l % n)});
    EXPECT_EQ(pairs, expected);

    // Seam values inside the band: (1, vBase) on trunk corner 0 in its fans up
    // to the seam socket, (1.1, 0) on the seam socket in its fan, (1.1, vBase)
    // in the closing quad of corner 0.
    int oneBase = 0, seamZero = 0, closingBase = 0;
    for (const auto& value : polygonValues(foreground)) {
      if (value.polygon < junctionIndex(0)) continue;
      if (value.values == std::vector<float>{1.0f, vBase()} && value.point == 0) ++oneBase;
      if (value.values == std::vector<float>{1.1f, 0.0f} && value.point == upper(seamSocket)) ++seamZero;
      if (value.values == std::vector<float>{1.1f, vBase()} && value.point == 0) ++closingBase;
    }
    EXPECT_EQ(oneBase, cornerZeroFans);
    EXPECT_EQ(seamZero, seamSocketFans);
    EXPECT_EQ(closingBase, 1);
    // The tubes account for two seam values on each of six rings per root, 72 for six roots. What
    // remains must be exactly the three kinds counted above, so a stray value in the band fails
    // here.
    EXPECT_EQ(polygonValues(foreground).size() - static_cast<std::size_t>(2 * 6 * n),
              static_cast<std::size_t>(oneBase + seamZero + closingBase));
    fanSeams += oneBase + seamZero;
  }
  EXPECT_GT(fanSeams, 0);  // the cases reach the fan seams at all
}

TEST_F(RootSystemWriterTest, NothingIsWrittenWithoutATrunkRingOrARootSystem) {
  context.numberOfRoots = 5;
  writeRootSystem(context, mesh, false, &trunk, {}, 0.0);  // no roots built
  buildRoots(context, 5, kBase);
  writeRootSystem(context, mesh, false, nullptr, {}, 0.0);
  // The five roots built above are still in the context; only the count is too small. Each of the
  // three calls thus lacks one thing, and the trunk points are never made, so the mesh must stay
  // completely empty.
  context.numberOfRoots = 3;  // only five or more roots give a sound band
  writeRootSystem(context, mesh, false, &trunk, {}, 0.0);
  EXPECT_TRUE(foreground.points.empty());
  EXPECT_TRUE(foreground.polygons.empty());
  EXPECT_TRUE(foreground.maps.empty());
}

TEST_F(RootSystemWriterTest, AZeroReferenceLengthGivesTheJunctionAZeroV) {
  context.referenceLength = 0.0;
  write(5);
  EXPECT_TRUE(allFinite(foreground));
  // The expected v is a plain 0 because vBase would itself divide by the zero length. The seam's u
  // of 1.1 is unaffected.
  EXPECT_EQ(mapValues(foreground, "GC_branch", 0, junctionIndex(4)), (std::vector<std::vector<float>>{{1.1f, 0.0f}}));
}

}  // namespace
}  // namespace gc::testing
