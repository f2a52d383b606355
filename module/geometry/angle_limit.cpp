#include "geometry/angle_limit.h"

#include <cmath>
#include <limits>

namespace gc {

AngleLimit::AngleLimit(double limit) : limit_(limit) {
  if (!(limit > 0.0 && limit < kPi)) return;
  const double c = std::cos(limit);
  sure_ = true;
  cosAbove_ = c + kMargin;
  cosBelow_ = c - kMargin;
  under_ = std::nextafter(limit, -std::numeric_limits<double>::infinity());
  over_ = std::nextafter(limit, std::numeric_limits<double>::infinity());
}

// The steps of angleBetween, with the bounds tested before the arc cosine.
double AngleLimit::comparable(const Vec3& a, const Vec3& b) const {
  const double la = length(a);
  const double lb = length(b);
  if (la == 0.0 || lb == 0.0) return 0.0;
  const double c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
  if (c >= 1.0) return 0.0;
  if (c <= -1.0) return kPi;
  if (sure_) {
    if (c > cosAbove_) return under_;
    if (c < cosBelow_) return over_;
  }
  return std::acos(c);
}

}  // namespace gc
