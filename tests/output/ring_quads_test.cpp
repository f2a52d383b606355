// The ring-quad step: polygon points and types, the tag rule and the seam.

#include "output/ring_quads.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/tube_fixtures.h"

namespace gc::testing {
namespace {

// Joins two rings of four points with writeRingQuads and inspects the polygons and map values left
// in the fake mesh. The constructor makes the previous ring first, so its corners are points 0 to
// 3 and the current ring's are 4 to 7; the expected indices in the tests rest on that order.
struct RingQuadsTest : ::testing::Test {
  RingQuadsTest() {
    for (int k = 0; k < 4; ++k) previous[k] = mesh.addPoint({});
    for (int k = 0; k < 4; ++k) current[k] = mesh.addPoint({});
  }

  FakeMesh foreground;
  host::MeshEdit mesh{foreground.op()};
  TubeRing previous{};
  TubeRing current{};
};

TEST_F(RingQuadsTest, FourQuadsJoinTheRingsCornerByCorner) {
  for (bool subdivide : {false, true}) {
    // Only the polygons are cleared, so both rounds join the same eight points and share one
    // expected list.
    foreground.polygons.clear();
    writeRingQuads(mesh, previous, current, kRootSurface, subdivide, 0.2, 0.1);
    // Quad k runs from previous corner k to k + 1, then back along the current ring, with k + 1
    // wrapping at 4. For k = 3 that gives 3, 0, 4, 7.
    const std::vector<std::vector<int>> expected{{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    ASSERT_EQ(foreground.polygons.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(foreground.polygons[i].points, expected[i]);
      EXPECT_EQ(foreground.polygons[i].type, subdivide ? GC_TYPE_PTCH : GC_TYPE_FACE);
      EXPECT_EQ(foreground.polygons[i].surface, "GC_root");
    }
  }
}

struct TagCase {
  const char* surface;
  const char* colour;  // null: no tag
};

TEST_F(RingQuadsTest, TrunkQuadsAreBrownTwigQuadsBlueRootQuadsUntagged) {
  // The same names from other storage are told by their text.
  const std::string trunkCopy = kTrunkSurface, twigCopy = kTwigSurface;
  const TagCase cases[] = {{kTrunkSurface, "Brown"},      {kTwigSurface, "Blue"},       {kRootSurface, nullptr},
                           {trunkCopy.c_str(), "Brown"}, {twigCopy.c_str(), "Blue"}, {"GC_leaf", nullptr}};
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.surface);
    foreground.polygons.clear();
    writeRingQuads(mesh, previous, current, c.surface, false, 0.2, 0.1);
    for (const auto& polygon : foreground.polygons) {
      if (c.colour == nullptr) {
        EXPECT_TRUE(polygon.tags.empty());
      } else {
        ASSERT_EQ(polygon.tags.size(), 1u);
        EXPECT_EQ(polygon.tags.at(GC_TYPE_COLR), c.colour);
      }
    }
  }
}

TEST_F(RingQuadsTest, TheClosingQuadCarriesTheSeamOnCornerZero) {
  // The current ring's v is passed before the previous ring's, so 0.7 belongs to point 4 and 0.1
  // to point 0.
  writeRingQuads(mesh, previous, current, kTrunkSurface, false, 0.7, 0.1);
  const auto seam = polygonValues(foreground);
  ASSERT_EQ(seam.size(), 2u);
  // The current ring's corner first, then the previous ring's, both inside
  // the quad from corner 3 back to corner 0.
  EXPECT_EQ(seam[0].point, 4);
  EXPECT_EQ(seam[1].point, 0);
  for (const auto& value : seam) {
    EXPECT_EQ(value.polygon, 3);
    EXPECT_EQ(value.type, GC_VMAP_TXUV);
    EXPECT_EQ(value.name, "GC_branch");
  }
  // Around a ring u rises by a quarter per corner, so corner 3 has 0.75. The closing quad needs u
  // = 1 at corner 0, or the texture would run backwards from 0.75 to 0 across it.
  EXPECT_EQ(seam[0].values, (std::vector<float>{1.0f, 0.7f}));
  EXPECT_EQ(seam[1].values, (std::vector<float>{1.0f, 0.1f}));
  EXPECT_EQ(foreground.maps.size(), 2u);  // no per-point values
}

}  // namespace
}  // namespace gc::testing
