// Branch growth and steering: where a branch heads, how it ends, what it draws.

#include "growth/branch_growth.h"

#include <cmath>
#include <span>

#include <gtest/gtest.h>

#include "growth/branch_steering.h"
#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Record 0 a trunk down the line x = 2, z = −3 (or far away); record 1 the
// branch, tipped at tip with its tip normal up.
struct BranchFixture {
  explicit BranchFixture(const Vec3& tip, bool trunkNearby = true) {
    const double x = trunkNearby ? 2.0 : 500.0;
    fillPath(records[0], {{x, 6, -3}, {x, 4, -3}, {x, 2, -3}, {x, 0, -3}});
    fillPath(records[1], {tip});
    records[1].head->thickness = instance.branchThickness;
    records[1].head->direction = {0, -1, 0};
    records[1].tipNormal = {0, 1, 0};
    records[1].step = 0.3;
    records[1].crown = 1;
    instance.trunks = 1;
    instance.backgroundTop = 7.0;
  }
  BranchRecord& branch() { return records[1]; }
  std::span<BranchRecord> all() { return {records, 2}; }

  // Grows the branch and returns the number of raw draws it took.
  std::int64_t grow(std::uint32_t seed = 11) {
    RandomSource generator(seed);
    GrowthContext context{all(), generator, nullptr, 1.0, {}};
    growBranch(context, 1, growthSettings(instance));
    return drawsBetween(seed, generator.state());
  }
  Vec3 steer(int p) {
    RandomSource generator(11);
    GrowthContext context{all(), generator, nullptr, 1.0, {}};
    steerBranch(context, 1, p, growthSettings(instance));
    return branch().direction;
  }

  BranchRecord records[2];
  ToolInstance instance = kDefaultToolInstance;
};

TEST(SteerBranch, TrunkInfluenceChoosesWhatTheBranchHeadsFor) {
  // At p = 0 without crookedness and push: the step heads horizontally for
  // its target and rises by branchBend. "on" heads for the nearest trunk
  // node (straight along −z from (2, 6, 0)), "off" for the axis (along −x),
  // "fade" at p = 0 for the axis too.
  const struct {
    int influence;
    Vec3 toward;
  } cases[] = {
      {kInfluenceOn, {0, 0, -1}},
      {kInfluenceOff, {-1, 0, 0}},
      {kInfluenceFade, {-1, 0, 0}},
  };
  for (const auto& c : cases) {
    BranchFixture f({2, 6, 0});
    f.instance.trunkInfluence = c.influence;
    f.instance.branchCrookedness = 0.0;
    f.instance.normalsInfluence = 0.0;
    const Vec3 toward{c.toward.x, f.instance.branchBend, c.toward.z};
    const Vec3 expected = normalized(toward) * f.branch().step * (1 - f.instance.offsetFromTrunk);
    EXPECT_EQ(f.steer(0), expected) << c.influence;
  }
}

TEST(SteerBranch, NormalsInfluenceOnePushesByTheWholeNegatedNormalAtTheFirstStep) {
  BranchFixture f({2, 6, 0});
  f.instance.trunkInfluence = kInfluenceOff;
  f.instance.branchCrookedness = 0.0;
  f.instance.normalsInfluence = 1.0;
  const Vec3 pushed = Vec3{-1, f.instance.branchBend, 0} - Vec3{0, 1, 0};
  EXPECT_EQ(f.steer(0), normalized(pushed) * f.branch().step * (1 - f.instance.offsetFromTrunk));
}

TEST(SteerBranch, OnlyAnEndAboveItsOwnCentreHeightSags) {
  // At p = S (t1 = 1) the step drops by t.y − H × centreFraction when the end
  // is above that height, and not at all below it.
  for (const double y : {1.0, 2.8, 5.0}) {
    BranchFixture sagging({2, y, 0});
    sagging.branch().centreFraction = 0.4;  // centre height 2.8
    const Vec3 d = sagging.steer(sagging.instance.segments);
    BranchFixture level({2, y, 0});
    level.branch().centreFraction = 1.0;  // centre height 7: above every end
    const Vec3 e = level.steer(level.instance.segments);
    EXPECT_EQ(d.x, e.x) << y;
    EXPECT_EQ(d.z, e.z) << y;
    EXPECT_NEAR(d.y - e.y, std::min(7.0 * 0.4 - y, 0.0), 1e-12) << y;
  }
}

TEST(SteerBranch, TurnsAtMostAboutFourTenthsOfPiFromTheOldDirection) {
  BranchFixture f({2, 6, 0});
  f.branch().direction = Vec3{1, 0, 0} * 0.3;  // away from everything it heads for
  f.branch().centreFraction = 1.0;             // no sag: the turns keep the step's length
  const Vec3 d = f.steer(3);
  EXPECT_LE(angleBetween(d, Vec3{1, 0, 0}), 0.4 * 3.1415926535898 + 1e-12);
  EXPECT_NEAR(length(d), f.branch().step * (1 - f.instance.offsetFromTrunk), 1e-3);
}

TEST(GrowBranch, AFreeBranchStopsAfterTwiceSegmentsSteps) {
  // Far from the trunk and high above the ground, nothing ends it early.
  BranchFixture f({0, 60, 0}, false);
  f.instance.backgroundTop = 70.0;
  f.grow();
  const BranchRecord& b = f.branch();
  EXPECT_EQ(b.segmentsGrown, 2 * f.instance.segments);
  EXPECT_TRUE(b.freeStanding);
  EXPECT_FALSE(b.attached);
  const auto nodes = pathNodes(b);
  EXPECT_EQ(nodes.size(), 1u + 2u * static_cast<size_t>(b.segmentsGrown));
  EXPECT_EQ(b.tail, nodes.back());
  for (size_t i = 2; i < nodes.size(); i += 2) {
    const int p = static_cast<int>(i / 2) - 1;
    EXPECT_EQ(nodes[i]->stepIndex, p < f.instance.segments ? p : f.instance.segments);
    EXPECT_EQ(nodes[i]->direction, nodes[i]->position - nodes[i - 2]->position) << "a main node's displacement";
  }
}

TEST(GrowBranch, ThicknessStartsFromNothingAndSubNodesRiseFromTheNodeBefore) {
  BranchFixture f({0, 60, 0}, false);
  f.instance.branchThickness = 0.03;
  f.grow();
  const auto nodes = pathNodes(f.branch());
  ASSERT_GE(nodes.size(), 3u);
  // Step 0 adds sin(0) × step: the first main node is 0 thick, yet its
  // sub-node rises from the tip by |0.03 − 0| / 2.
  EXPECT_EQ(nodes[0]->thickness, 0.03);
  EXPECT_EQ(nodes[2]->thickness, 0.0);
  EXPECT_EQ(nodes[1]->thickness, 0.03 + 0.03 / 2);
  EXPECT_EQ(nodes[1]->direction, nodes[1]->position - nodes[0]->position);
}

TEST(GrowBranch, ABranchGoingBelowGroundEndsThere) {
  BranchFixture f({0.5, 0.05, 0.5}, false);
  f.branch().tipNormal = {0, 1, 0};
  f.instance.normalsInfluence = 1.0;  // pushed straight down at the first step
  f.grow();
  const BranchRecord& b = f.branch();
  EXPECT_LT(b.tail->position.y, 0.0);
  EXPECT_TRUE(b.freeStanding);
  EXPECT_LT(b.segmentsGrown, 2 * f.instance.segments);
  for (const PathNode* n : pathNodes(b)) {
    if (n != b.tail) {
      EXPECT_GE(n->position.y, b.tail->position.y);
    }
  }
}

TEST(GrowBranch, ABranchThatJoinsEndsOnTheJoinedNode) {
  BranchFixture f({2.6, 6.5, -3}, true);
  f.instance.trunkInfluence = kInfluenceOn;
  f.grow();
  const BranchRecord& b = f.branch();
  ASSERT_FALSE(b.freeStanding);
  EXPECT_EQ(b.tail->joinCount, 1);
  const PathNode* joined = nullptr;
  for (const PathNode* n : pathNodes(f.records[0])) {
    if (n->sideBranch == &b) joined = n;
  }
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(b.tail->position, joined->position);
  EXPECT_EQ(joined->joinCount, 1);
}

TEST(GrowBranch, DrawsTwoCoinsPerStepPlusTheCentreFraction) {
  // Without crookedness nothing but the coins is drawn per step (the
  // sub-node jitter is 0 too), and the centre fraction only when its two
  // bounds differ.
  const struct {
    double treeCenterVariation;
    double treeCenter;
    int extra;
  } cases[] = {
      {0.1, 0.4, 1},
      {0.0, 0.4, 0},
      {0.1, 0.0, 0},
  };
  for (const auto& c : cases) {
    BranchFixture f({0, 60, 0}, false);
    f.instance.branchCrookedness = 0.0;
    f.instance.treeCenterVariation = c.treeCenterVariation;
    f.instance.treeCenter = c.treeCenter;
    const std::int64_t draws = f.grow();
    EXPECT_EQ(draws, 2 * f.branch().segmentsGrown + c.extra) << c.treeCenterVariation << " " << c.treeCenter;
  }
}

}  // namespace
}  // namespace gc::testing
