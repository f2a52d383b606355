// Comparisons with an angle limit answer exactly as comparing angleBetween,
// most of all at angles within rounding of the limit.

#include "geometry/angle_limit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/random_source.h"

namespace gc {
namespace {

// Asks a bound built from limit for its three answers and compares each with the plain comparison
// of angleBetween. When either side is NaN all three plain comparisons are false, so the bound
// must then answer false three times as well.
void expectSameSides(double limit, const Vec3& a, const Vec3& b) {
  const AngleLimit bound(limit);
  const double angle = angleBetween(a, b);
  EXPECT_EQ(bound.below(a, b), angle < limit);
  EXPECT_EQ(bound.atMost(a, b), angle <= limit);
  EXPECT_EQ(bound.above(a, b), angle > limit);
}

// −0.5 and 4 lie outside 0 to π, so an angle in that range falls wholly on one side of them; 0 and
// π are the ends themselves.
const double kLimits[] = {kEighthPi, kQuarterPi, 0.4 * kPi, 0.45 * kPi, 1e-12, 3.0, 0.0, -0.5, kPi, 4.0,
                          std::numeric_limits<double>::quiet_NaN()};

TEST(AngleLimitTest, AnglesAtTheLimitWithinRoundingAgree) {
  // Near 0.4π an offset of 1e-17 is lost in rounding and t equals the limit, while beside the
  // limits 0 and 1e-12 it still moves t.
  const double offsets[] = {0.0, 1e-17, 1e-16, 4e-16, 1e-15, 1e-13, 1e-10, 1e-9, 2e-9, 1e-7, 1e-3};
  for (double limit : kLimits) {
    for (double offset : offsets) {
      for (double sign : {-1.0, 1.0}) {
        const double t = limit + sign * offset;
        SCOPED_TRACE(testing::Message() << "limit " << limit << " angle " << t);
        // The same angle in the x-y plane and tilted out of it, at two lengths.
        expectSameSides(limit, {1, 0, 0}, {std::cos(t), std::sin(t), 0});
        expectSameSides(limit, {0.3, -2, 0.7}, Vec3{0.3, -2, 0.7} * 3.0 + Vec3{std::cos(t), 0, std::sin(t)} * 0.001);
      }
    }
  }
}

TEST(AngleLimitTest, DegenerateAndRandomVectorsAgree) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Squares of 1e-300 underflow to 0 and squares of 1e300 overflow to infinity, so lengths break
  // down here although each component is finite.
  const std::vector<std::pair<Vec3, Vec3>> special{
      {{}, {1, 2, 3}},     {{1, 2, 3}, {}},        {{1, 2, 3}, {2, 4, 6}},    {{1, 2, 3}, {-1, -2, -3}},
      {{nan, 0, 1}, {0, 0, 1}}, {{1e-300, 0, 0}, {0, 1e-300, 0}}, {{1e300, 0, 0}, {1e300, 1e300, 0}},
  };
  RandomSource generator(5);
  std::vector<std::pair<Vec3, Vec3>> pairs = special;
  for (int i = 0; i < 2000; ++i) {
    const auto draw = [&] {
      return Vec3{generator.realBetween(-1, 1), generator.realBetween(-1, 1), generator.realBetween(-1, 1)};
    };
    // The order in which the two arguments are evaluated is unspecified, so a compiler may draw b
    // before a; the check holds for either order.
    pairs.emplace_back(draw(), draw());
  }
  for (double limit : kLimits) {
    for (const auto& [a, b] : pairs) expectSameSides(limit, a, b);
  }
}

}  // namespace
}  // namespace gc
