#include "geometry/angle_limit.h"

#include <cmath>
#include <limits>

namespace gc {

AngleLimit::AngleLimit(double limit) : limit_(limit) {
  // A NaN limit also returns here, leaving sure_ false.
  if (!(limit > 0.0 && limit < kPi)) return;
  const double c = std::cos(limit);
  sure_ = true;
  cosAbove_ = c + kMargin;
  cosBelow_ = c - kMargin;
  under_ = std::nextafter(limit, -std::numeric_limits<double>::infinity());
  over_ = std::nextafter(limit, std::numeric_limits<double>::infinity());
}

}  // namespace gc
