// Trunk growth: from the tip down to the ground, thickening toward the base.

#include "growth/trunk_growth.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// One record tipped at tip, as tip distribution leaves a trunk's record.
struct TrunkFixture {
  explicit TrunkFixture(const Vec3& tip, double step = 0.5) {
    fillPath(record, {tip});
    record.head->direction = {0, -1, 0};
    record.head->thickness = instance.branchThickness;
    record.thickness = instance.branchThickness;
    record.step = step;
    record.direction = {0, 0, 0};
    instance.backgroundTop = 6.0;
  }

  // Grows and returns the number of raw draws it took.
  std::int64_t grow(std::uint32_t seed = 3) {
    RandomSource generator(seed);
    growTrunk(record, growthSettings(instance), axisPullFactor, generator);
    return drawsBetween(seed, generator.state());
  }

  BranchRecord record;
  ToolInstance instance = kDefaultToolInstance;
  double axisPullFactor = 1.0;
};

TEST(GrowTrunk, ALowTipWhoseFirstStepGoesBelowGroundKeepsOnlyItsTip) {
  TrunkFixture f({1, 0.05, 0});
  f.record.direction = {0, -1, 0};
  // The first step ends below 0 from a point below 0.1: no node is added, but
  // the step's two coins are drawn (its angles are 0 at p = 0).
  EXPECT_EQ(f.grow(), 2);
  EXPECT_EQ(pathNodes(f.record).size(), 1u);
  EXPECT_EQ(f.record.tail, f.record.head.get());
  EXPECT_EQ(f.record.segmentsGrown, 0);
}

TEST(GrowTrunk, ReachesTheGroundThickeningTowardTheBase) {
  for (int thickType : {kTrunkThick, kTrunkThin}) {
    TrunkFixture f({1.5, 5.5, -0.5});
    f.instance.trunkThickType = thickType;
    f.grow();
    const auto nodes = pathNodes(f.record);
    ASSERT_GT(nodes.size(), 2u);
    const PathNode* last = nodes.back();
    EXPECT_EQ(f.record.tail, last);
    EXPECT_LT(last->position.y, 0.1) << thickType;
    EXPECT_GT(nodes[nodes.size() - 2]->position.y, -0.5) << thickType;
    // Main nodes never get thinner toward the base (thin: hardly thicker from p = S on).
    for (size_t i = 1; i < nodes.size(); ++i) {
      EXPECT_GE(nodes[i]->thickness, nodes[i - 1]->thickness - 1e-12) << thickType << " node " << i;
      EXPECT_TRUE(std::isfinite(nodes[i]->position.x + nodes[i]->position.y + nodes[i]->position.z));
    }
  }
}

TEST(GrowTrunk, ThickGrowsSlowlyFirstAndThinFastFirst) {
  // The first main node (p = 0): thick adds t2² × step = 0, thin adds cos 0 × step.
  TrunkFixture thick({1.5, 5.5, -0.5});
  thick.instance.subSegments = 1;
  thick.grow();
  TrunkFixture thin({1.5, 5.5, -0.5});
  thin.instance.subSegments = 1;
  thin.instance.trunkThickType = kTrunkThin;
  thin.grow();
  const PathNode* thickFirst = thick.record.head->next.get();
  const PathNode* thinFirst = thin.record.head->next.get();
  ASSERT_TRUE(thickFirst && thinFirst);
  EXPECT_EQ(thickFirst->thickness, thick.instance.branchThickness);
  EXPECT_EQ(thinFirst->thickness, thin.instance.branchThickness + 0.25);  // step halved before the first step
}

TEST(GrowTrunk, EveryStepDrawsTwoCoinsEvenWithoutCrookedness) {
  // Without crookedness and without sub-segments only the coins remain: two
  // per step, the step that stops at the ground included.
  TrunkFixture f({1.5, 5.5, -0.5});
  f.instance.trunkCrookedness = 0.0;
  f.instance.subSegments = 1;
  const std::int64_t draws = f.grow();
  const auto nodes = pathNodes(f.record);
  const int steps = f.record.segmentsGrown;
  EXPECT_EQ(static_cast<int>(nodes.size()), steps + 1);  // no sub-nodes
  const bool stoppedAtGround = steps < 8 * f.instance.segments;
  EXPECT_EQ(draws, 2 * (steps + (stoppedAtGround ? 1 : 0)));
}

TEST(GrowTrunk, SubNodesSitBetweenTheMainNodes) {
  TrunkFixture f({1.5, 5.5, -0.5});
  f.instance.subSegments = 3;
  f.instance.branchCrookedness = 0.0;  // no jitter: sub-nodes on the segment
  f.grow();
  const auto nodes = pathNodes(f.record);
  ASSERT_EQ(nodes.size(), 1u + 3u * static_cast<size_t>(f.record.segmentsGrown));
  for (size_t i = 0; i + 3 < nodes.size(); i += 3) {
    const PathNode* a = nodes[i];
    const PathNode* b = nodes[i + 3];
    const Vec3 d = (b->position - a->position) / 3;
    EXPECT_EQ(nodes[i + 1]->position, a->position + d);
    EXPECT_EQ(nodes[i + 2]->position, a->position + d + d);
    EXPECT_EQ(nodes[i + 1]->direction, a->direction);
    EXPECT_EQ(nodes[i + 1]->stepIndex, b->stepIndex);
  }
}

TEST(GrowTrunk, StepIndicesAreCappedAtSegments) {
  TrunkFixture f({1.5, 5.5, -0.5});
  f.instance.subSegments = 1;
  f.grow();
  const auto nodes = pathNodes(f.record);
  const int s = f.instance.segments;
  for (size_t p = 0; p + 1 < nodes.size(); ++p) {
    const int expected = 2 * static_cast<int>(p) < s ? static_cast<int>(p) : s;
    EXPECT_EQ(nodes[p + 1]->stepIndex, expected) << p;
  }
}

TEST(GrowTrunk, ATipOnTheAxisDescendsStraightWithFiniteNodes) {
  // Above the tree-centre height the descent is damped by the fraction of the
  // way from the tip's distance to the axis; a tip on the axis has distance 0
  // and counts as all the way (f = 1), not 0/0.
  TrunkFixture f({0, 5, 0});
  f.instance.trunkCrookedness = 0.0;
  f.instance.branchCrookedness = 0.0;
  f.grow();
  const auto nodes = pathNodes(f.record);
  ASSERT_GT(nodes.size(), 2u);
  for (const PathNode* n : nodes) {
    EXPECT_EQ(n->position.x, 0.0);
    EXPECT_EQ(n->position.z, 0.0);
    EXPECT_TRUE(std::isfinite(n->position.y));
  }
  EXPECT_LT(nodes.back()->position.y, 0.1);
}

TEST(GrowTrunk, LaterTrunksPullLessTowardTheAxis) {
  // The first step has no crookedness: with the same draws, the weaker pull
  // leaves the first node of a later trunk farther from the axis.
  TrunkFixture first({2, 5, 1});
  first.instance.subSegments = 1;
  first.grow();
  TrunkFixture later({2, 5, 1});
  later.instance.subSegments = 1;
  later.axisPullFactor = 0.75;
  later.grow();
  const Vec3 a = first.record.head->next->position;
  const Vec3 b = later.record.head->next->position;
  EXPECT_GT(std::sqrt(b.x * b.x + b.z * b.z), std::sqrt(a.x * a.x + a.z * a.z));
}

}  // namespace
}  // namespace gc::testing
