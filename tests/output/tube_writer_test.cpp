// Tubes of trunks, branches and twigs: rings, radii, surfaces and tags, the
// maps of every tube point, frames carried without twist, side chains hidden
// in their hosts and closed ends.

#include "output/tube_writer.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "output/tube_fixtures.h"
#include "output/tube_quality.h"
#include "output/tube_radius.h"

namespace gc::testing {
namespace {

class TubeWriterTest : public ::testing::Test {
 protected:
  TubeWriterTest() {
    fillTubeContext(context, generator);
    settings = tubeSettings(context);
    settings.referenceLength = 2.0;
    settings.vBase = 0.125;
    settings.thickReference = 0.5;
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

  std::optional<TubeBase> write(const SkeletonNode& root, TreeFoot foot = TreeFoot::Open, bool subdivide = false) {
    return writeTreeTubes(context, settings, mesh, root, subdivide, foot);
  }

  // Half the side of the square ring whose four points start at first.
  double ringRadius(int first) const { return length(pointAt(foreground, first) - pointAt(foreground, first + 1)) / 2; }

  Vec3 ringCentre(int first) const {
    return (((pointAt(foreground, first) + pointAt(foreground, first + 1)) + pointAt(foreground, first + 2)) +
            pointAt(foreground, first + 3)) *
           0.25;
  }

  RandomSource generator{1u};
  OutputContext context;
  TubeSettings settings;
  FakeMesh foreground;
  host::MeshEdit mesh{foreground.op()};
};

// Point layout of smallTree with an open foot: trunk rings 0, 4, 8 and its
// tip's apex 12; branch rings 13, 17, 21, apex 25; twig rings 26, 30, apex 34.
TEST_F(TubeWriterTest, EveryChainIsATubeOnItsSurfaceClosedAtItsTip) {
  const auto tree = smallTree();
  const auto base = write(*tree);
  ASSERT_TRUE(base.has_value());

  ASSERT_EQ(foreground.points.size(), 4u * 8u + 3u);
  // Trunk: 2 ring steps and a cap; branch: 2 and a cap; twig: 1 and a cap.
  ASSERT_EQ(foreground.polygons.size(), 4u * 5u + 4u * 3u);
  for (std::size_t i = 0; i < foreground.polygons.size(); ++i) {
    SCOPED_TRACE(i);
    const bool twig = i >= 24;
    const bool cap = (i >= 8 && i < 12) || (i >= 20 && i < 24) || i >= 28;
    const auto& p = foreground.polygons[i];
    EXPECT_EQ(p.type, GC_TYPE_FACE);
    EXPECT_EQ(p.points.size(), cap ? 3u : 4u);
    EXPECT_EQ(p.surface, twig ? "GC_twig" : "GC_trunk");
    EXPECT_EQ(p.tags.at(GC_TYPE_COLR), twig ? "Blue" : "Brown");
  }
  // The trunk's cap: a pyramid over its tip ring, as high as the ring's radius.
  EXPECT_EQ(foreground.polygons[8].points, (std::vector<int>{8, 9, 12}));
  const Vec3 apex = pointAt(foreground, 12);
  EXPECT_NEAR(apex.y - 2.0, ringRadius(8), 1e-12);
  EXPECT_NEAR(std::hypot(apex.x, apex.z), 0.0, 1e-12);
  EXPECT_EQ(measureTubeDefects(foreground).growingRings, 0);
}

TEST_F(TubeWriterTest, AClosedFootGetsAPyramidBelowItsLowestRing) {
  const auto tree = chainOf({{{0, 0, 0}, 4.0}, {{0, 1, 0}, 2.0}}, Vec3{0, 1, 0}, true);
  write(*tree, TreeFoot::Closed);
  // Foot ring 0, foot apex 4, tip ring 5, tip apex 9.
  ASSERT_EQ(foreground.points.size(), 10u);
  ASSERT_EQ(foreground.polygons.size(), 12u);
  EXPECT_EQ(foreground.polygons[0].points, (std::vector<int>{1, 0, 4}));
  EXPECT_NEAR(pointAt(foreground, 4).y, -ringRadius(0), 1e-12);
  // Every cap triangle faces out, away from the tube.
  for (std::size_t i : {0u, 1u, 2u, 3u, 8u, 9u, 10u, 11u}) {
    const auto& p = foreground.polygons[i].points;
    const Vec3 a = pointAt(foreground, p[0]), b = pointAt(foreground, p[1]), c = pointAt(foreground, p[2]);
    const Vec3 n = cross(b - a, c - a);
    const Vec3 out = (((a + b) + c) * (1.0 / 3.0)) - Vec3{0, 0.5, 0};
    EXPECT_GT(n.x * out.x + n.y * out.y + n.z * out.z, 0.0) << "polygon " << i;
  }
}

TEST_F(TubeWriterTest, CapsCarryTheTextureAroundWithoutASeam) {
  const auto tree = chainOf({{{0, 0, 0}, 4.0}, {{0, 1, 0}, 2.0}}, Vec3{0, 1, 0}, true);
  write(*tree, TreeFoot::Open);
  // Tip ring 4, apex 8; cap triangles 4 … 7.
  const float v = static_cast<float>(0.125 + 1.0 / 2.0);
  EXPECT_EQ(mapValues(foreground, "GC_branch", 8), (std::vector<std::vector<float>>{{0.125f, v}}));
  EXPECT_EQ(mapValues(foreground, "GC_thick", 8), (std::vector<std::vector<float>>{{0.0f}}));
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(mapValues(foreground, "GC_branch", 8, 4 + i),
              (std::vector<std::vector<float>>{{static_cast<float>(i * 0.25 + 0.125), v}}));
  }
  EXPECT_EQ(mapValues(foreground, "GC_branch", 4, 7), (std::vector<std::vector<float>>{{1.0f, v}}));
  EXPECT_EQ(measureTubeDefects(foreground).wideUSpans, 0);
}

TEST_F(TubeWriterTest, RadiiFollowThePipeModelAndTheFootKeepsItsGrownRadius) {
  const auto tree = smallTree();
  write(*tree);
  const TubeRadii radii = pipeRadii(settings, *tree);
  const double tt = context.trunkThickness, tips = context.tipsThickness;
  EXPECT_EQ(ringRadius(0), 10.0 * tt + tips);
  const SkeletonNode& branch = *tree->left->right;
  struct RingCase {
    int firstPoint;
    double radius;
  };
  const double sqrt2 = std::sqrt(2.0);
  const RingCase rings[] = {
      {4, radii.at(tree->left.get())},
      {8, radii.at(tree->left->left.get())},
      // A side chain is held to the host's radius where it leaves, over √2.
      {13, std::min(radii.at(&branch), radii.at(tree->left.get()) / sqrt2)},
      {26, std::min(radii.at(branch.left->right.get()), radii.at(branch.left.get()) / sqrt2)},
  };
  for (const RingCase& r : rings) {
    SCOPED_TRACE(r.firstPoint);
    EXPECT_NEAR(ringRadius(r.firstPoint), r.radius, 1e-12);
  }
  // Nothing grows toward a tip and no side chain is wider than its host.
  const TubeDefects d = measureTubeDefects(foreground);
  EXPECT_EQ(d.growingRings, 0);
  EXPECT_EQ(d.joints, 2);
  EXPECT_EQ(d.oversizedJoints, 0);
  EXPECT_LE(d.worstStickOut, 1e-12);
}

TEST_F(TubeWriterTest, SideChainsStartOnTheHostsAxis) {
  // The host's middle ring is left out at a sharp fold, so the branch that
  // leaves there starts on the line between the rings around it.
  auto host = chainOf({{{0, 0, 0}, 10.0}, {{0, 0.05, 0}, 10.0}, {{0.05, 0.05, 0}, 10.0}, {{0.05, 1, 0}, 1.0}},
                      Vec3{0, 1, 0}, true);
  host->left->left->right = chainOf({{{0.05, 0.05, 0}, 1.0}, {{0.05, 0.05, 1.0}, 1.0}}, Vec3{0, 0, 1});
  write(*host);
  const TubeDefects d = measureTubeDefects(foreground);
  EXPECT_EQ(d.crossingRings, 0);
  EXPECT_EQ(d.joints, 1);
  EXPECT_EQ(d.oversizedJoints, 0);
  EXPECT_LE(d.worstStickOut, 1e-12);
}

TEST_F(TubeWriterTest, PointMapsMeasureAlongTheTreeFromItsRoot) {
  const auto tree = smallTree();
  write(*tree);
  struct MapCase {
    int firstPoint;
    double along;  // length from the tree's root
    int depth;
    int stepIndex;
    Vec3 direction;
  };
  const double branchStep = std::sqrt(1.25);
  const MapCase cases[] = {
      {0, 0.0, 0, 0, {0, 1, 0}},
      {4, 1.0, 0, 4, {0, 1, 0}},
      {13, 1.0, 1, 0, normalized({1, 0.5, 0})},  // continues the host's length
      {21, 1.0 + 2 * branchStep, 1, 0, normalized({1, 0.5, 0})},
      {30, 1.0 + branchStep + 0.5, 2, 0, {0, 0, 1}},  // twig tip
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.firstPoint);
    for (int k = 0; k < 4; ++k) {
      const int point = c.firstPoint + k;
      const float range = static_cast<float>(std::min(c.along / 2.0, 1.0));
      const float v = static_cast<float>(0.125 + c.along / 2.0);
      // "GC_thick" follows the radius written.
      const float thick = static_cast<float>(std::min(ringRadius(c.firstPoint) / 0.5, 1.0));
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
  write(*tree);
  // Trunk step 1: from the root ring (v = vBase) to the ring at length 1.
  EXPECT_EQ(mapValues(foreground, "GC_branch", 4, 3), (std::vector<std::vector<float>>{{1.0f, 0.625f}}));
  EXPECT_EQ(mapValues(foreground, "GC_branch", 0, 3), (std::vector<std::vector<float>>{{1.0f, 0.125f}}));
}

TEST_F(TubeWriterTest, RingsAreCarriedWithoutTwistOnTheBisectorPlanes) {
  // A chain that winds gently about all three axes.
  std::vector<ChainNode> nodes;
  for (int k = 0; k < 40; ++k) {
    const double t = k * 0.15;
    nodes.push_back({{std::sin(t) * 0.8, t, std::cos(t * 0.7) * 0.6}, 1.0});
  }
  const auto chain = chainOf(nodes, Vec3{0, 1, 0});
  write(*chain);
  ASSERT_EQ(foreground.points.size(), 4u * nodes.size() + 1u);
  for (std::size_t k = 1; k + 1 < nodes.size(); ++k) {
    SCOPED_TRACE(k);
    const int ring = static_cast<int>(4 * k);
    // The ring's plane bisects the segments on either side of its node.
    const Vec3 bisector = normalized(normalized(nodes[k].position - nodes[k - 1].position) +
                                     normalized(nodes[k + 1].position - nodes[k].position));
    const Vec3 axis = normalized(cross(pointAt(foreground, ring) - pointAt(foreground, ring + 2),
                                       pointAt(foreground, ring + 1) - pointAt(foreground, ring + 3)));
    EXPECT_NEAR(std::abs(axis.x * bisector.x + axis.y * bisector.y + axis.z * bisector.z), 1.0, 1e-12);
  }
  // Corner 0 turns no further than the ring's axis does.
  for (std::size_t k = 1; k < nodes.size(); ++k) {
    SCOPED_TRACE(k);
    const int before = static_cast<int>(4 * (k - 1)), after = static_cast<int>(4 * k);
    const auto axisOf = [&](int ring) {
      return cross(pointAt(foreground, ring) - pointAt(foreground, ring + 2),
                   pointAt(foreground, ring + 1) - pointAt(foreground, ring + 3));
    };
    EXPECT_LE(angleBetween(pointAt(foreground, before) - ringCentre(before),
                           pointAt(foreground, after) - ringCentre(after)),
              angleBetween(axisOf(before), axisOf(after)) + 1e-9);
  }
  const TubeDefects d = measureTubeDefects(foreground);
  EXPECT_EQ(d.twistedRings, 0);
  EXPECT_EQ(d.crossingRings, 0);
}

TEST_F(TubeWriterTest, SharpBendsLeaveOutRingsSoThatNoneCross) {
  struct BendCase {
    const char* name;
    std::vector<ChainNode> nodes;
  };
  const BendCase cases[] = {
      {"right angles of short segments", {{{0, 0, 0}, 8.0}, {{0, 0.04, 0}, 8.0}, {{0.04, 0.04, 0}, 8.0},
                                         {{0.04, 0.08, 0}, 8.0}, {{0.08, 0.08, 0}, 8.0}, {{0.08, 1, 0}, 8.0}}},
      {"a hairpin", {{{0, 0, 0}, 5.0}, {{0, 0.5, 0}, 5.0}, {{0.05, 0.55, 0}, 5.0}, {{0.1, 0.5, 0}, 5.0},
                     {{0.1, 0.3, 0}, 5.0}}},
      {"a zigzag", {{{0, 0, 0}, 6.0}, {{0.1, 0.05, 0}, 6.0}, {{0, 0.1, 0.02}, 6.0}, {{0.1, 0.15, 0}, 6.0},
                    {{0, 0.2, -0.02}, 6.0}, {{0.1, 0.25, 0}, 6.0}, {{0, 0.3, 0}, 6.0}}},
      {"nodes on one spot", {{{0, 0, 0}, 1.0}, {{0, 0, 0}, 1.0}, {{0, 0, 1}, 1.0}, {{0, 0, 1}, 1.0}}},
  };
  for (const BendCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMesh bent;
    host::MeshEdit edit(bent.op());
    const auto chain = chainOf(c.nodes, Vec3{0, 1, 0}, true);
    writeTreeTubes(context, settings, edit, *chain, true, TreeFoot::Closed);
    EXPECT_TRUE(allFinite(bent));
    const TubeDefects d = measureTubeDefects(bent);
    EXPECT_GT(d.quads, 0);
    EXPECT_EQ(d.crossingRings, 0) << describe(d);
    EXPECT_EQ(d.bowTies, 0) << describe(d);
    EXPECT_EQ(d.inwardQuads, 0) << describe(d);
    EXPECT_EQ(d.twistedRings, 0) << describe(d);
  }
}

TEST_F(TubeWriterTest, ASingleNodeMakesNoRingButItsSideChainIsWritten) {
  auto root = chainOf({{{0, 0, 0}, 1.0}}, Vec3{0, 1, 0}, true);
  root->right = chainOf({{{0, 0, 0}, 1.0}, {{1, 0, 0}, 1.0}}, Vec3{1, 0, 0});
  EXPECT_FALSE(write(*root).has_value());
  // Two rings and the tip's apex; one ring step and the cap.
  EXPECT_EQ(foreground.points.size(), 9u);
  EXPECT_EQ(foreground.polygons.size(), 8u);
}

TEST_F(TubeWriterTest, DegenerateSegmentsAndAZeroReferenceLengthStayFinite) {
  // A zero segment, a segment along the previous frame's axisZ, and nodes on
  // one spot.
  auto root = chainOf({{{0, 0, 0}, 1.0}, {{0, 0, 0}, 1.0}, {{0, 0, 1}, 1.0}, {{0, 0, 1}, 1.0}}, Vec3{});
  settings.referenceLength = 0.0;
  settings.thickReference = 0.0;
  write(*root, TreeFoot::Open, true);
  EXPECT_TRUE(allFinite(foreground));
  for (int point = 0; point < static_cast<int>(foreground.points.size()); ++point) {
    EXPECT_EQ(mapValues(foreground, "GC_range", point), (std::vector<std::vector<float>>{{0.0f}}));
    EXPECT_EQ(mapValues(foreground, "GC_thick", point), (std::vector<std::vector<float>>{{0.0f}}));
  }
  // The rings on one spot as their neighbours are left out; the two kept are
  // squares of the tube's radius at either end.
  ASSERT_EQ(foreground.points.size(), 9u);
  const double r = context.tipsThickness + context.branchThickness;
  EXPECT_NEAR(ringRadius(0), r, 1e-12);
  EXPECT_NEAR(ringRadius(4), r, 1e-12);
  EXPECT_NEAR(length(ringCentre(4) - Vec3{0, 0, 1}), 0.0, 1e-12);
}

}  // namespace
}  // namespace gc::testing
