#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/vec3.h"

namespace gc {

// TipGrid: placed tips in cubes of one edge length, for the spacing test.
//
// anyCloser answers exactly as a walk over every tip testing
//   !(point.x + radius < tip.x) && point.x - radius < tip.x && distance(point, tip) < radius
// would: the cubes only narrow down which tips are tested, by bounds wide
// enough to hold every tip that passes that test whatever the rounding. A
// query the cubes cannot bound (a point or radius that is not finite or
// beyond ±1e100, a range of too many cubes) walks every tip; tips beyond
// ±1e100 are tested by every query.
class TipGrid {
 public:
  explicit TipGrid(double edge);

  void add(const Vec3& tip);
  bool anyCloser(const Vec3& point, double radius) const;

  // Every tip added, in the order of adding.
  const std::vector<Vec3>& inOrder() const { return inOrder_; }

 private:
  std::int64_t cubeIndex(double coordinate) const;

  double edge_;
  bool usable_;  // an edge the cubes can be built with
  std::unordered_map<std::uint64_t, std::vector<Vec3>> cubes_;
  std::vector<Vec3> outliers_;
  std::vector<Vec3> inOrder_;
};

}  // namespace gc
