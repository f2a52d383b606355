#pragma once

#include <cstdint>
#include <vector>

#include "geometry/random_source.h"
#include "geometry/vec3.h"

namespace gc {

// PlacedTips: the tips placed so far in one distribution, in ascending x.
//
// A tip whose x equals that of tips already present goes after them, so the
// order (and with it every spacing answer) depends only on the order of adding.
class PlacedTips {
 public:
  void add(const Vec3& tip);
  const std::vector<Vec3>& byX() const { return tips_; }

 private:
  std::vector<Vec3> tips_;
};

// True when point may be placed: no placed tip lies closer than radius (a tip
// at exactly radius does not reject). With randomRejection set, one draw
// intBetween(1, 100) comes first and a 1 rejects the point outright.
bool spacingTest(const PlacedTips& tips, const Vec3& point, double radius, bool randomRejection,
                 RandomSource& generator);

}  // namespace gc
