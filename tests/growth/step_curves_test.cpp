// The branch steps' curves, computed once per growth, are bit for bit the
// values the step formulas give, past the last planned step and after a
// refit to another segment count.

#include "growth/step_curves.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "geometry/constants.h"

namespace gc::testing {
namespace {

TEST(StepCurves, EveryStepReadsTheValuesOfItsOwnFormulas) {
  StepCurves curves;
  // Refitted from one count to another and back, as contexts may be reused.
  for (const int segments : {8, 1, 3, 25, 8, 7}) {
    curves.fit(segments);
    for (int p = 0; p < 2 * segments + 3; ++p) {
      const double t1 = std::min(static_cast<double>(p) / segments, 1.0);
      const StepCurve& curve = curves.at(p);
      EXPECT_EQ(curve.t1, t1) << segments << " segments, step " << p;
      EXPECT_EQ(curve.pow8, std::pow(t1, 8)) << segments << " segments, step " << p;
      EXPECT_EQ(curve.cosQuarter, std::cos(t1 * kHalfPi)) << segments << " segments, step " << p;
      EXPECT_EQ(curve.sinHalf, std::sin(t1 * kPi)) << segments << " segments, step " << p;
    }
  }
}

}  // namespace
}  // namespace gc::testing
