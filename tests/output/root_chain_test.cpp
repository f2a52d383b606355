// The tube of one root: rings across each node's segment, joined from the
// ring it starts on, placed by the system's turn and offset.

#include "output/root_chain.h"

#include <cmath>

#include <gtest/gtest.h>

#include "output/tube_fixtures.h"

namespace gc::testing {
namespace {

// Writes one root's tube with writeRootChain and measures the rings it leaves in the fake mesh.
// The constructor prepares what a caller has to supply: a filled context, a start ring, which
// takes points 0 to 3, and a frame along the root's first direction. Points written by the chain
// therefore begin at index 4.
class RootChainTest : public ::testing::Test {
 protected:
  RootChainTest() {
    fillTubeContext(context, generator);
    for (int k = 0; k < 4; ++k) start[k] = mesh.addPoint({});
    frame.axisX = Vec3{1.0, 0.0, 0.0};
    // With axisX along +x this gives axisZ = (0, 0, 1) and then axisY = (0, -1, 0), three unit
    // axes at right angles.
    frame.axisZ = normalized(cross(frame.axisX, Vec3{0.0, 1.0, 0.0}));
    frame.axisY = normalized(cross(frame.axisX, frame.axisZ));
  }

  RandomSource generator{1u};
  OutputContext context;
  FakeMesh foreground;
  host::MeshEdit mesh{foreground.op()};
  TubeRing start{};
  SegmentFrame frame;
};

TEST_F(RootChainTest, AnEmptyNodeWritesNothing) {
  writeRootChain(context, mesh, start, nullptr, false, frame, 0.0, {}, 0.0);
  EXPECT_EQ(foreground.points.size(), 4u);
  EXPECT_TRUE(foreground.polygons.empty());
}

TEST_F(RootChainTest, RingsStandAcrossTheSegmentsAndFollowTheTurn) {
  const auto chain = chainOf({{{1.0, -0.5, 0.0}, 2.0}, {{2.0, -1.0, 0.5}, 1.5}, {{3.0, -1.2, 0.5}, 1.0}},
                             Vec3{1.0, 0.0, 0.0});
  const Vec3 offset{0.5, 2.0, 0.0};
  const double turn = 0.7;
  writeRootChain(context, mesh, start, chain.get(), true, frame, 2.0, offset, turn);
  // Three nodes add three rings of four points, and each ring is joined to the one before it by
  // four quads, the first to the start ring.
  ASSERT_EQ(foreground.points.size(), 4u + 12u);
  ASSERT_EQ(foreground.polygons.size(), 12u);
  EXPECT_EQ(foreground.polygons[0].points, (std::vector<int>{0, 1, 5, 4}));
  // Polygon 4 opens the second ring's quads and starts on points 4 and 5, so each ring written
  // becomes the start of the next.
  EXPECT_EQ(foreground.polygons[4].points, (std::vector<int>{4, 5, 9, 8}));

  int ring = 0;
  for (const SkeletonNode* node = chain.get(); node != nullptr; node = node->left.get(), ++ring) {
    SCOPED_TRACE(ring);
    const double r = context.branchThickness * node->thickness;
    // The turn about y comes before the offset; the other way round, the offset itself would be
    // turned.
    const Vec3 centre = rotateY(node->position, turn) + offset;
    const Vec3 axis = rotateY(normalized(node->segment), turn);
    for (int k = 0; k < 4; ++k) {
      const Vec3 spoke = pointAt(foreground, 4 + ring * 4 + k) - centre;
      // A corner lies r along each of two perpendicular axes, hence r times the square root of 2
      // from the centre. The ring stands square to its own node's segment, not to a bisector with
      // its neighbour.
      EXPECT_NEAR(length(spoke), r * std::sqrt(2.0), 1e-12);
      EXPECT_NEAR(spoke.x * axis.x + spoke.y * axis.y + spoke.z * axis.z, 0.0, 1e-12);
      // v continues from step: rings 3, 4, 5 of the root.
      EXPECT_EQ(mapValues(foreground, "GC_branch", 4 + ring * 4 + k),
                (std::vector<std::vector<float>>{{static_cast<float>(k * 0.25), static_cast<float>((ring + 3) / 10.0)}}));
    }
  }
  for (const auto& p : foreground.polygons) EXPECT_EQ(p.type, GC_TYPE_PTCH);
}

}  // namespace
}  // namespace gc::testing
