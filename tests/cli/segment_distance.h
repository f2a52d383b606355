#pragma once

// The distance of a point from a segment, for checks of where the modeller
// put things along the output trees' chains.

#include <algorithm>
#include <array>
#include <cmath>

namespace gc::cli::testing {

inline double distanceToSegment(const std::array<double, 3>& p, const double (&a)[3], const double (&b)[3]) {
  double ab[3], ap[3];
  double abab = 0.0, apab = 0.0;
  for (int k = 0; k < 3; ++k) {
    ab[k] = b[k] - a[k];
    ap[k] = p[static_cast<std::size_t>(k)] - a[k];
    abab += ab[k] * ab[k];
    apab += ap[k] * ab[k];
  }
  const double t = abab > 0.0 ? std::clamp(apab / abab, 0.0, 1.0) : 0.0;
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) d2 += (ap[k] - ab[k] * t) * (ap[k] - ab[k] * t);
  return std::sqrt(d2);
}

}  // namespace gc::cli::testing
