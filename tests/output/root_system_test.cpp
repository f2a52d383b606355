// The root builder: the ring of directions, the root chains and the random
// numbers they consume.

#include "output/root_system.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/constants.h"
#include "output/tube_fixtures.h"

namespace gc::testing {
namespace {

// Runs buildRoots on a seeded generator and checks what it leaves in the context: the ring of
// socket directions, the list of root chains and the trunk base factor. The helpers read these
// results back by walking the list or measuring the turn between directions. Because the order of
// draws decides the shape, some tests compare against known generator outputs or the generator's
// final state. A test that depends on the numbers drawn reseeds just before it builds.
constexpr double kDegree = kPi / 180.0;

class RootSystemTest : public ::testing::Test {
 protected:
  RootSystemTest() { fillTubeContext(context, generator); }

  // Sockets lie 1.2 times the trunk's base thickness from the axis, tips thickness included.
  double socketRadius(double base) const { return (base * context.trunkThickness + context.tipsThickness) * 1.2; }

  std::vector<const SkeletonNode*> rootBases() const {
    std::vector<const SkeletonNode*> out;
    // The walk stops at the first entry without a root, so the empty trailing entry is left out.
    // After building five roots this finds 5 bases where entryCount finds 6.
    for (const TreeEntry* e = context.roots.get(); e != nullptr && e->root; e = e->next.get()) {
      out.push_back(e->root.get());
    }
    return out;
  }

  std::size_t entryCount() const {
    std::size_t count = 0;
    for (const TreeEntry* e = context.roots.get(); e != nullptr; e = e->next.get()) ++count;
    return count;
  }

  // The turn from each direction to the next, from +x towards −z.
  std::vector<double> steps(int n) const {
    std::vector<double> out;
    for (int i = 1; i < n; ++i) {
      const Vec3& a = context.ringDirections[i - 1];
      const Vec3& b = context.ringDirections[i];
      // angleBetween has no sign, so the way round is checked apart, by the y component of the
      // cross product. A step backwards would otherwise pass as a step forwards.
      EXPECT_GT(cross(a, b).y, 0.0) << "direction " << i << " turns the wrong way";
      out.push_back(angleBetween(a, b));
    }
    return out;
  }

  RandomSource generator{1u};
  OutputContext context;
};

// The even step is 72 degrees and a sixth of it is 12. A step ranges from 72 - 12 / 3 = 68 to 72 +
// 12 = 84. Four steps sweep 272 to 336 degrees, which leaves 24 to 88 for the gap back to the
// first direction.
TEST_F(RootSystemTest, FiveRootsStepBetween68And84DegreesAndLeaveAGap) {
  for (int seed : {1, 30, 77, 2024, -7, 123456}) {
    SCOPED_TRACE(seed);
    generator.reseed(seed);
    buildRoots(context, 5, 10.0);
    const double r = socketRadius(10.0);
    EXPECT_EQ(context.trunkBaseFactor, 10.0);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(context.ringDirections[i].y, 0.0);
      EXPECT_NEAR(length(context.ringDirections[i]), r, 1e-12);
    }
    // The first direction is fixed on +x and costs no draw, so a ring of five takes four numbers.
    EXPECT_EQ(context.ringDirections[0], (Vec3{r, 0.0, 0.0}));
    double swept = 0.0;
    for (double step : steps(5)) {
      EXPECT_GE(step, 68.0 * kDegree - 1e-9);
      EXPECT_LE(step, 84.0 * kDegree + 1e-9);
      swept += step;
    }
    const double gap = 2.0 * kPi - swept;
    EXPECT_GE(gap, 24.0 * kDegree - 1e-9);
    EXPECT_LE(gap, 88.0 * kDegree + 1e-9);
  }
}

TEST_F(RootSystemTest, TheRingDrawsFirstThenEachRootInSocketOrder) {
  // After reseed(1) the raw outputs begin 41, 18467, 6334, 26500, 19169.
  generator.reseed(1);
  buildRoots(context, 5, 10.0);
  const double r = socketRadius(10.0);
  const double g = 2.0 * kPi / 5;
  const double e = g / 6;
  const double lo = g - e / 3;
  // The first raw number, 41, gives a step just above the lower bound: 68 + 41 / 32767 * 16, or
  // about 68.02 degrees.
  EXPECT_NEAR(angleBetween(context.ringDirections[0], context.ringDirections[1]),
              lo + 41 / 32767.0 * (g + e - lo), 1e-12);
  // The first child of the first root: its length is the fifth number.
  const SkeletonNode* base = context.roots->root.get();
  const double a = r / 3 * 2 * context.rootSegmentFactor;
  // The ring used four numbers, so 19169 sets this length. It lies at about 0.585 of the range
  // from -a to a, which makes the length about 0.17 * a plus half the socket radius.
  EXPECT_NEAR(distance(base->position, base->left->position), -a + 19169 / 32767.0 * (2 * a) + r * 0.5, 1e-12);
}

// With the step bounds of five roots, seven or more could close the circle: for 20 roots the upper
// bound is 21 degrees and 19 such steps make 399. The builder has to hold the sweep below a full
// turn while every step still moves forward.
TEST_F(RootSystemTest, ManyRootsNeverCompleteTheTurn) {
  for (int n : {7, 9, 12, 20}) {
    for (int seed : {3, 30, 99}) {
      SCOPED_TRACE(::testing::Message() << n << " roots, seed " << seed);
      generator.reseed(seed);
      buildRoots(context, n, 10.0);
      double swept = 0.0;
      for (double step : steps(n)) {
        EXPECT_GT(step, 0.0);
        swept += step;
      }
      EXPECT_LT(swept, 2.0 * kPi);
      // The last direction still lies before the first, in the last quadrant.
      const Vec3& last = context.ringDirections[n - 1];
      EXPECT_GT(last.x, 0.0);
      EXPECT_GT(last.z, 0.0);
    }
  }
}

TEST_F(RootSystemTest, EachRootIsSixNodesThinningTowardsItsTip) {
  generator.reseed(30);
  buildRoots(context, 6, 10.0);
  const auto bases = rootBases();
  ASSERT_EQ(bases.size(), 6u);
  EXPECT_EQ(entryCount(), 7u);  // one trailing entry without a root
  for (std::size_t i = 0; i < bases.size(); ++i) {
    SCOPED_TRACE(i);
    const Vec3& a = context.ringDirections[i];
    // The index wraps, so the last root sits between the last direction and the first, across the
    // gap.
    const Vec3& b = context.ringDirections[(i + 1) % bases.size()];
    // Half the chord between its sockets, in units of branchThickness.
    EXPECT_NEAR(bases[i]->thickness * context.branchThickness, length(a - b) / 2, 1e-15);
    // Below the ring, outward between its two sockets, growing outward.
    EXPECT_LT(bases[i]->position.y, 0.0);
    EXPECT_GT(bases[i]->position.x * (a.x + b.x) + bases[i]->position.z * (a.z + b.z), 0.0);
    EXPECT_EQ(bases[i]->segment.y, 0.0);

    std::vector<const SkeletonNode*> chain;
    for (const SkeletonNode* node = bases[i]; node != nullptr; node = node->left.get()) {
      chain.push_back(node);
      EXPECT_EQ(node->right, nullptr);
      // A segment holds a unit direction; the length of a step shows only in the distance between
      // positions.
      EXPECT_NEAR(length(node->segment), 1.0, 1e-12);
    }
    ASSERT_EQ(chain.size(), 6u);
    for (std::size_t k = 1; k < chain.size(); ++k) {
      const double kept = chain[k]->thickness / chain[k - 1]->thickness;
      EXPECT_GE(kept, 0.75 - 1e-12);
      EXPECT_LE(kept, 0.9 + 1e-12);
    }
    // Five thinnings of 0.75 to 0.9 each leave a tip between about 0.24 and 0.59 of the base
    // thickness.
    const double tip = chain.back()->thickness / chain.front()->thickness;
    EXPECT_GE(tip, std::pow(0.75, 5) - 1e-12);
    EXPECT_LE(tip, std::pow(0.9, 5) + 1e-12);
    // Gravity pulls every root downwards.
    EXPECT_LT(chain.back()->position.y, chain.front()->position.y);
  }
}

// Numbers drawn per root child: length, two vertical draws (none without
// gravity), the vertical jitter (none without gravity or crookedness), the
// yaw jitter (none without crookedness) and the thinning.
struct DrawCase {
  double gravity;
  double crookedness;
  int drawsPerChild;
};

TEST_F(RootSystemTest, DrawsWithEqualBoundsConsumeNothing) {
  // Either value at zero saves two draws per child, but both at zero save three, because one draw
  // depends on both. Negative values draw as many numbers as positive ones.
  const DrawCase cases[] = {{0.23, 0.4, 5}, {0.0, 0.4, 3}, {0.23, 0.0, 3}, {0.0, 0.0, 2}, {-0.3, -0.2, 5}};
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "gravity " << c.gravity << ", crookedness " << c.crookedness);
    context.rootsGravity = c.gravity;
    context.rootsCrookedness = c.crookedness;
    generator.reseed(30);
    buildRoots(context, 5, 10.0);
    RandomSource expected{0u};
    expected.reseed(30);
    // The four ring draws come first, then five children for each of five roots. The first case
    // makes 4 + 25 * 5 = 129 draws, the one without gravity or crookedness 54.
    for (int k = 0; k < 4 + 5 * 5 * c.drawsPerChild; ++k) expected.raw();
    EXPECT_EQ(generator.state(), expected.state());
  }
}

TEST_F(RootSystemTest, NoGravityKeepsEachRootInItsBasePlane) {
  context.rootsGravity = 0.0;
  generator.reseed(4);
  buildRoots(context, 5, 10.0);
  for (const SkeletonNode* base : rootBases()) {
    for (const SkeletonNode* node = base; node != nullptr; node = node->left.get()) {
      // The heights are compared exactly, since without gravity nothing at all may be added to y.
      EXPECT_EQ(node->position.y, base->position.y);
      EXPECT_EQ(node->segment.y, 0.0);
    }
  }
}

TEST_F(RootSystemTest, FewerThanFiveRootsBuildFive) {
  for (int count : {4, 1, 0, -3}) {
    SCOPED_TRACE(count);
    buildRoots(context, count, 10.0);
    EXPECT_EQ(rootBases().size(), 5u);
  }
}

TEST_F(RootSystemTest, ASecondBuildReplacesTheFirst) {
  // The larger build goes first, so roots left over from it would show in the counts after the
  // smaller one.
  buildRoots(context, 8, 10.0);
  buildRoots(context, 5, 2.0);
  EXPECT_EQ(rootBases().size(), 5u);
  EXPECT_EQ(entryCount(), 6u);
  EXPECT_EQ(context.trunkBaseFactor, 2.0);
  EXPECT_EQ(context.ringDirections[0].x, socketRadius(2.0));
}

TEST_F(RootSystemTest, ZeroBranchThicknessGivesThinRootsNotInfinities) {
  context.branchThickness = 0.0;
  buildRoots(context, 5, 10.0);
  for (const SkeletonNode* base : rootBases()) {
    for (const SkeletonNode* node = base; node != nullptr; node = node->left.get()) {
      // Thickness is kept in units of branchThickness, so working it out from the socket chord
      // would divide by zero here. Zero is the expected result instead.
      EXPECT_EQ(node->thickness, 0.0);
      EXPECT_TRUE(std::isfinite(node->position.x) && std::isfinite(node->position.y) &&
                  std::isfinite(node->position.z));
    }
  }
}

}  // namespace
}  // namespace gc::testing
