// The placed tips in x order and the spacing test over them.

#include "growth/tip_spacing.h"

#include <gtest/gtest.h>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

TEST(PlacedTips, KeepAscendingXWithEqualXAfterTheTipsAlreadyThere) {
  PlacedTips tips;
  tips.add({2, 0, 0});
  tips.add({1, 0, 0});
  tips.add({2, 1, 0});  // equal x: after (2, 0, 0)
  tips.add({-3, 0, 0});
  tips.add({2, 2, 0});
  const std::vector<Vec3> expected{{-3, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}};
  EXPECT_EQ(tips.byX(), expected);
}

TEST(SpacingTest, RejectsOnlyTipsStrictlyCloserThanTheRadius) {
  PlacedTips tips;
  tips.add({0, 0, 0});
  const struct {
    const char* name;
    Vec3 point;
    bool passes;
  } cases[] = {
      {"exactly at the radius passes", {0, 3, 4}, true},  // distance 5
      {"just inside rejects", {0, 3, 3.999999}, false},
      {"far to the right passes", {9, 0, 0}, true},
      {"far to the left passes", {-9, 0, 0}, true},
      {"within the x slab but far in z passes", {1, 0, 7}, true},
      {"on the tip rejects", {0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    RandomSource generator(1);
    EXPECT_EQ(spacingTest(tips, c.point, 5.0, false, generator), c.passes) << c.name;
    EXPECT_EQ(generator.state(), 1u) << c.name << ": the distance test draws nothing";
  }
}

TEST(SpacingTest, RandomRejectionDrawsOnceAndRejectsOnAOne) {
  PlacedTips none;
  // intBetween(1, 100) is 1 for u < 0.5/99: raw 0 gives 1, a middle raw does not.
  RandomSource rejects = generatorBefore(0);
  const std::uint32_t before = rejects.state();
  EXPECT_FALSE(spacingTest(none, {0, 0, 0}, 1.0, true, rejects));
  EXPECT_EQ(drawsBetween(before, rejects.state()), 1);

  RandomSource passes = generatorBefore(16000);
  const std::uint32_t start = passes.state();
  EXPECT_TRUE(spacingTest(none, {0, 0, 0}, 1.0, true, passes));
  EXPECT_EQ(drawsBetween(start, passes.state()), 1);
}

}  // namespace
}  // namespace gc::testing
