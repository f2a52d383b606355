#pragma once

#include <vector>

namespace gc {

// StepCurve: the curves a branch step reads at t1 = min(p / segments, 1),
// which depend on the step index alone.
struct StepCurve {
  double t1 = 0.0;
  double pow8 = 0.0;       // std::pow(t1, 8)
  double cosQuarter = 0.0;  // std::cos(t1 · π/2)
  double sinHalf = 0.0;     // std::sin(t1 · π)
};

// StepCurves: the StepCurve of every step index of one segment count,
// computed once for all the branches of a growth.
class StepCurves {
 public:
  // Computes the curves for segments unless they are computed for it already.
  void fit(int segments);

  // The curve of step p ≥ 0 of the segment count last fitted.
  const StepCurve& at(int p) const { return curves_[static_cast<std::size_t>(p < segments_ ? p : segments_)]; }

 private:
  int segments_ = 0;
  std::vector<StepCurve> curves_;  // steps 0 … segments; every later step is step segments's
};

}  // namespace gc
