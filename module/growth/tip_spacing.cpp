/*
 * Remembers placed tips and tells whether a new point keeps its distance from them. Tips go to the
 * grid while there is one, otherwise into a list sorted by x, and queries read whichever is
 * active. spacingTest can put a random rejection in front of that query.
 */
#include "growth/tip_spacing.h"

#include <algorithm>
#include <cmath>

namespace gc {

PlacedTips::PlacedTips(SearchMode mode, double cellSize, const NodeBox& expected, std::size_t cubeBudget) {
  if (mode == SearchMode::Indexed) grid_.emplace(cellSize, expected, cubeBudget);
}

void PlacedTips::insertByX(const Vec3& tip) {
  const auto at = std::upper_bound(byX_.begin(), byX_.end(), tip.x,
                                   [](double x, const Vec3& placed) { return x < placed.x; });
  byX_.insert(at, tip);
}

void PlacedTips::add(const Vec3& tip) {
  // Checked before the grid takes the tip, so inOrder() replays just the earlier tips and this one
  // joins the list after them.
  if (grid_ && std::isnan(tip.x)) {
    for (const Vec3& placed : grid_->inOrder()) insertByX(placed);
    grid_.reset();
  }
  if (grid_) {
    grid_->add(tip);
    return;
  }
  insertByX(tip);
}

bool PlacedTips::anyCloser(const Vec3& point, double radius) const {
  if (grid_) return grid_->anyCloser(point, radius);
  for (const Vec3& tip : byX_) {
    // Tips are in ascending x: none after this one can be within radius.
    if (point.x + radius < tip.x) return false;
    if (point.x - radius < tip.x && distance(point, tip) < radius) return true;
  }
  return false;
}

bool spacingTest(const PlacedTips& tips, const Vec3& point, double radius, bool randomRejection,
                 RandomSource& generator) {
  // Drawn before the search, so how many numbers are used never depends on the placed tips.
  if (randomRejection && generator.intBetween(1, 100) == 1) return false;
  return !tips.anyCloser(point, radius);
}

}  // namespace gc
