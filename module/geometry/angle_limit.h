#pragma once

#include <cmath>

#include "geometry/vec3.h"

namespace gc {

// AngleLimit: tells on which side of one limit angleBetween(a, b) lies, with
// exactly the answer of comparing angleBetween(a, b) itself, but computing the
// arc cosine only where the cosine lies too near the limit's to tell.
//
// Away from the limit's cosine by more than kMargin, the side is certain:
// the arc cosine's slope is at least 1 in size everywhere, so the angle then
// lies more than kMargin (less the few ulps of rounding in the cosines and
// the arc cosine) from the limit. Limits outside (0, π) always compute.
class AngleLimit {
 public:
  explicit AngleLimit(double limit);

  bool below(const Vec3& a, const Vec3& b) const { return comparable(a, b) < limit_; }
  bool atMost(const Vec3& a, const Vec3& b) const { return comparable(a, b) <= limit_; }
  bool above(const Vec3& a, const Vec3& b) const { return comparable(a, b) > limit_; }

 private:
  static constexpr double kMargin = 1e-9;

  // angleBetween(a, b), or a stand-in on the same side of the limit: the
  // steps of angleBetween, with the bounds tested before the arc cosine.
  double comparable(const Vec3& a, const Vec3& b) const {
    double angle = 0.0;
    double c = 0.0;
    if (settledAngle(a, b, angle, c)) return angle;
    if (sure_) {
      if (c > cosAbove_) return under_;
      if (c < cosBelow_) return over_;
    }
    return std::acos(c);
  }

  double limit_;
  bool sure_ = false;  // whether the cosine bounds below may decide
  double cosAbove_ = 0.0;  // cosines above this: an angle below the limit
  double cosBelow_ = 0.0;  // cosines below this: an angle above the limit
  double under_ = 0.0;     // stand-ins just under and over the limit
  double over_ = 0.0;
};

}  // namespace gc
