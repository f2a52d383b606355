#include "growth/tip_spacing.h"

#include <algorithm>

namespace gc {

void PlacedTips::add(const Vec3& tip) {
  const auto at = std::upper_bound(tips_.begin(), tips_.end(), tip.x,
                                   [](double x, const Vec3& placed) { return x < placed.x; });
  tips_.insert(at, tip);
}

bool spacingTest(const PlacedTips& tips, const Vec3& point, double radius, bool randomRejection,
                 RandomSource& generator) {
  if (randomRejection && generator.intBetween(1, 100) == 1) return false;
  for (const Vec3& tip : tips.byX()) {
    // Tips are in ascending x: none after this one can be within radius.
    if (point.x + radius < tip.x) return true;
    if (point.x - radius < tip.x && distance(point, tip) < radius) return false;
  }
  return true;
}

}  // namespace gc
