// Tubes of trunks, branches and twigs: rings, radii, surfaces and tags, the
// maps of every tube point, and frames handed on without twist.

#include "output/tube_writer.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "output/tube_fixtures.h"

namespace gc::testing {
namespace {

class TubeWriterTest : public ::testing::Test {
 protected:
  TubeWriterTest() {
    fillTubeContext(context, generator);
    scale.referenceLength = 2.0;
    scale.vBase = 0.125;
    scale.thickReference = 0.5;
  }

  // A trunk of three nodes up the y axis; a branch leaves its middle node
  // towards +x, and a twig leaves the branch's middle node.
  std::unique_ptr<SkeletonNode> smallTree() {
    auto trunk = chainOf({{{0, 0, 0}, 10.0}, {{0, 1, 0}, 6.0}, {{0, 2, 0}, 2.0}}, Vec3{0, 1, 0}, true);
    trunk->left->stepIndex = 4;
    auto branch = chainOf({{{0, 1, 0}, 3.0}, {{1, 1.5, 0}, 2.0}, {{2, 2, 0}, 1.0}}, Vec3{1, 0.5, 0});
    branch->left->right = chainOf({{{1, 1.5, 0}, 0.001}, {{1, 1.5, 0.5}, 0.001}}, Vec3{0, 0, 0.5}, false, true);
    trunk->left->right = std::move(branch);
    return trunk;
  }

  // The ring whose four points start at first: its centre and radius.
  double ringRadius(int first, const Vec3& centre) const {
    return length(pointAt(foreground, first) - centre) / std::sqrt(2.0);
  }

  RandomSource generator{1u};
  OutputContext context;
  TubeScale scale;
  FakeMesh foreground;
  host::MeshEdit mesh{foreground.op()};
};

TEST_F(TubeWriterTest, EveryChainIsATubeOnItsSurface) {
  const auto tree = smallTree();
  const auto base = writeTreeTubes(context, mesh, *tree, false, scale);
  ASSERT_TRUE(base.has_value());

  // Trunk, then branch, then twig: 3 + 3 + 2 rings and 2 + 2 + 1 ring steps.
  ASSERT_EQ(foreground.points.size(), 4u * 8u);
  ASSERT_EQ(foreground.polygons.size(), 4u * 5u);
  for (std::size_t i = 0; i < foreground.polygons.size(); ++i) {
    SCOPED_TRACE(i);
    const bool twig = i >= 16;
    const auto& p = foreground.polygons[i];
    EXPECT_EQ(p.type, GC_TYPE_FACE);
    EXPECT_EQ(p.points.size(), 4u);
    EXPECT_EQ(p.surface, twig ? "GC_twig" : "GC_trunk");
    EXPECT_EQ(p.tags.at(GC_TYPE_COLR), twig ? "Blue" : "Brown");
  }
  // The branch's first ring stands on its own first node, not on the trunk's.
  EXPECT_EQ(foreground.polygons[8].points, (std::vector<int>{12, 13, 17, 16}));
}

TEST_F(TubeWriterTest, RadiiFollowThicknessAndNeverFallBelowTheTips) {
  const auto tree = smallTree();
  writeTreeTubes(context, mesh, *tree, false, scale);
  const double tt = context.trunkThickness, bt = context.branchThickness, tips = context.tipsThickness;
  struct RingCase {
    int firstPoint;
    Vec3 centre;
    double radius;
  };
  const RingCase rings[] = {
      {0, {0, 0, 0}, 10.0 * tt + tips}, {8, {0, 2, 0}, 2.0 * tt + tips},     // trunk
      {12, {0, 1, 0}, 3.0 * bt + tips}, {20, {2, 2, 0}, 1.0 * bt + tips},    // branch
      {24, {1, 1.5, 0}, 0.001 * bt + tips},                                  // twig
  };
  for (const RingCase& r : rings) {
    SCOPED_TRACE(r.firstPoint);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ringRadius(r.firstPoint + k, r.centre), r.radius, 1e-12);
  }
}

TEST_F(TubeWriterTest, PointMapsMeasureAlongTheTreeFromItsRoot) {
  const auto tree = smallTree();
  writeTreeTubes(context, mesh, *tree, false, scale);
  struct MapCase {
    int firstPoint;
    double along;   // length from the tree's root
    double radius;
    int depth;
    int stepIndex;
    Vec3 direction;
  };
  const double tt = context.trunkThickness, bt = context.branchThickness, tips = context.tipsThickness;
  const double branchStep = std::sqrt(1.25);
  const MapCase cases[] = {
      {0, 0.0, 10.0 * tt + tips, 0, 0, {0, 1, 0}},
      {4, 1.0, 6.0 * tt + tips, 0, 4, {0, 1, 0}},
      {12, 1.0, 3.0 * bt + tips, 1, 0, normalized({1, 0.5, 0})},               // continues the host's length
      {20, 1.0 + 2 * branchStep, 1.0 * bt + tips, 1, 0, normalized({1, 0.5, 0})},
      {28, 1.0 + branchStep + 0.5, 0.001 * bt + tips, 2, 0, {0, 0, 1}},      // twig tip
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.firstPoint);
    for (int k = 0; k < 4; ++k) {
      const int point = c.firstPoint + k;
      const float range = static_cast<float>(std::min(c.along / 2.0, 1.0));
      const float v = static_cast<float>(0.125 + c.along / 2.0);
      const float thick = static_cast<float>(std::min(c.radius / 0.5, 1.0));
      const auto near = [](float a, float b) { return std::abs(a - b) <= 1e-6f; };
      ASSERT_EQ(mapValues(foreground, "GC_range", point).size(), 1u);
      EXPECT_PRED2(near, mapValues(foreground, "GC_range", point)[0][0], range);
      EXPECT_PRED2(near, mapValues(foreground, "GC_thick", point)[0][0], thick);
      const auto uv = mapValues(foreground, "GC_branch", point);
      ASSERT_EQ(uv.size(), 1u);
      EXPECT_EQ(uv[0][0], static_cast<float>(k * 0.25));
      EXPECT_PRED2(near, uv[0][1], v);
      const auto vectors = mapValues(foreground, "GC_vectors", point);
      ASSERT_EQ(vectors.size(), 1u);
      EXPECT_PRED2(near, vectors[0][0], static_cast<float>(c.direction.x));
      EXPECT_PRED2(near, vectors[0][1], static_cast<float>(c.direction.y));
      EXPECT_PRED2(near, vectors[0][2], static_cast<float>(c.direction.z));
      EXPECT_EQ(mapValues(foreground, "GC_density", point),
                (std::vector<std::vector<float>>{{static_cast<float>(c.depth), static_cast<float>(c.stepIndex)}}));
    }
  }
}

TEST_F(TubeWriterTest, TheSeamOfEachRingStepUsesTheRingsV) {
  const auto tree = smallTree();
  writeTreeTubes(context, mesh, *tree, false, scale);
  // Trunk step 1: from the root ring (v = vBase) to the ring at length 1.
  EXPECT_EQ(mapValues(foreground, "GC_branch", 4, 3), (std::vector<std::vector<float>>{{1.0f, 0.625f}}));
  EXPECT_EQ(mapValues(foreground, "GC_branch", 0, 3), (std::vector<std::vector<float>>{{1.0f, 0.125f}}));
}

TEST_F(TubeWriterTest, RingsAreHandedOnWithoutTwist) {
  // A chain that winds gently about all three axes.
  std::vector<ChainNode> nodes;
  for (int k = 0; k < 40; ++k) {
    const double t = k * 0.15;
    nodes.push_back({{std::sin(t) * 0.8, t, std::cos(t * 0.7) * 0.6}, 1.0});
  }
  const auto chain = chainOf(nodes, Vec3{0, 1, 0});
  writeTreeTubes(context, mesh, *chain, false, scale);
  ASSERT_EQ(foreground.points.size(), 4u * nodes.size());
  const SkeletonNode* node = chain.get();
  for (std::size_t k = 1; k < nodes.size(); ++k) {
    SCOPED_TRACE(k);
    const SkeletonNode* next = node->left.get();
    const Vec3 before = normalized(pointAt(foreground, static_cast<int>(4 * (k - 1))) - node->position);
    const Vec3 after = normalized(pointAt(foreground, static_cast<int>(4 * k)) - next->position);
    // Corner 0 turns no further than the segment does.
    EXPECT_LE(angleBetween(before, after), angleBetween(node->segment, next->segment) + 1e-9);
    node = next;
  }
}

TEST_F(TubeWriterTest, ASingleNodeMakesNoRingButItsSideChainIsWritten) {
  auto root = chainOf({{{0, 0, 0}, 1.0}}, Vec3{0, 1, 0}, true);
  root->right = chainOf({{{0, 0, 0}, 1.0}, {{1, 0, 0}, 1.0}}, Vec3{1, 0, 0});
  EXPECT_FALSE(writeTreeTubes(context, mesh, *root, false, scale).has_value());
  EXPECT_EQ(foreground.points.size(), 8u);
  EXPECT_EQ(foreground.polygons.size(), 4u);
}

TEST_F(TubeWriterTest, DegenerateSegmentsAndAZeroReferenceLengthStayFinite) {
  // A zero segment, a segment along the previous frame's axisZ, and nodes on
  // one spot.
  auto root = chainOf({{{0, 0, 0}, 1.0}, {{0, 0, 0}, 1.0}, {{0, 0, 1}, 1.0}, {{0, 0, 1}, 1.0}}, Vec3{});
  scale.referenceLength = 0.0;
  scale.thickReference = 0.0;
  writeTreeTubes(context, mesh, *root, true, scale);
  EXPECT_EQ(foreground.points.size(), 16u);
  EXPECT_TRUE(allFinite(foreground));
  for (int point = 0; point < 16; ++point) {
    EXPECT_EQ(mapValues(foreground, "GC_range", point), (std::vector<std::vector<float>>{{0.0f}}));
    EXPECT_EQ(mapValues(foreground, "GC_thick", point), (std::vector<std::vector<float>>{{0.0f}}));
  }
  // Every ring is still a square of the tube's radius.
  const double r = context.tipsThickness + context.branchThickness;
  for (int point = 0; point < 16; ++point) {
    EXPECT_NEAR(ringRadius(point, Vec3{0, 0, point >= 8 ? 1.0 : 0.0}), r, 1e-12);
  }
}

}  // namespace
}  // namespace gc::testing
