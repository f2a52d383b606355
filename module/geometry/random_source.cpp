#include "geometry/random_source.h"

#include <cmath>

namespace gc {

int RandomSource::intBetween(int a, int b) {
  if (a == b) return a;
  const int lo = a < b ? a : b;
  const int hi = a < b ? b : a;
  const double u = unit();
  // The span is taken in double so that the widest int bounds cannot overflow.
  const double span = static_cast<double>(hi) - static_cast<double>(lo);
  return static_cast<int>(std::floor(u * span + lo + 0.5));
}

double RandomSource::realBetween(double a, double b) {
  if (a == b) return a;
  const double lo = a < b ? a : b;
  const double hi = a < b ? b : a;
  const double u = unit();
  return lo + u * (hi - lo);
}

}  // namespace gc
