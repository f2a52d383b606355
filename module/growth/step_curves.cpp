/*
 * Tabulates the step curves for one segment count and keeps the table while that count stays.
 */
#include "growth/step_curves.h"

#include <algorithm>
#include <cmath>

#include "geometry/constants.h"

namespace gc {

void StepCurves::fit(int segments) {
  if (segments == segments_ && !curves_.empty()) return;
  curves_.clear();
  curves_.reserve(static_cast<std::size_t>(segments) + 1);
  // Runs through p = segments, so that the last entry, with t1 = 1, can serve later steps.
  for (int p = 0; p <= segments; ++p) {
    StepCurve curve;
    curve.t1 = std::min(static_cast<double>(p) / segments, 1.0);
    curve.pow8 = std::pow(curve.t1, 8);
    curve.cosQuarter = std::cos(curve.t1 * kHalfPi);
    curve.sinHalf = std::sin(curve.t1 * kPi);
    curves_.push_back(curve);
  }
  segments_ = segments;
}

}  // namespace gc
