#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/random_source.h"
#include "geometry/vec3.h"
#include "growth/search_mode.h"
#include "growth/tip_grid.h"

namespace gc {

// PlacedTips: the tips placed so far in one distribution.
//
// Reference keeps them in ascending x and the spacing test scans them from
// the left; a tip whose x equals that of tips already present goes after
// them, so the order depends only on the order of adding. Indexed keeps
// them in a TipGrid of cubes of edge cellSize (the largest radius asked
// for) laid densely over the expected region, which gives the scan's every
// answer. A tip whose x is NaN has no
// place in an x order, and the scan's answers then depend on where it was
// put: from such a tip on, Indexed keeps the x order as Reference does
// (rebuilt from the tips in the order they came) and scans.
class PlacedTips {
 public:
  PlacedTips() = default;
  PlacedTips(SearchMode mode, double cellSize, const NodeBox& expected = {}, std::size_t cubeBudget = 0);

  void add(const Vec3& tip);

  // True when a placed tip lies closer to point than radius.
  bool anyCloser(const Vec3& point, double radius) const;

  // The tips in ascending x, while the scan answers.
  const std::vector<Vec3>& byX() const { return byX_; }

 private:
  void insertByX(const Vec3& tip);

  std::vector<Vec3> byX_;
  std::optional<TipGrid> grid_;
};

// True when point may be placed: no placed tip lies closer than radius (a tip
// at exactly radius does not reject). With randomRejection set, one draw
// intBetween(1, 100) comes first and a 1 rejects the point outright.
bool spacingTest(const PlacedTips& tips, const Vec3& point, double radius, bool randomRejection,
                 RandomSource& generator);

}  // namespace gc
