#pragma once

#include <cmath>

#include "geometry/vec3.h"

namespace gc {

// NodeBox: the smallest axis-aligned box around a group of finite positions.
struct NodeBox {
  Vec3 low{INFINITY, INFINITY, INFINITY};
  Vec3 high{-INFINITY, -INFINITY, -INFINITY};
};

// Widens box to hold p.
inline void include(NodeBox& box, const Vec3& p) {
  if (p.x < box.low.x) box.low.x = p.x;
  if (p.y < box.low.y) box.low.y = p.y;
  if (p.z < box.low.z) box.low.z = p.z;
  if (p.x > box.high.x) box.high.x = p.x;
  if (p.y > box.high.y) box.high.y = p.y;
  if (p.z > box.high.z) box.high.z = p.z;
}

// A bound that distance(a, p) never falls below for any a in box, computed
// in floating point.
//
// Each gap is the rounded difference to the box's nearer face, and it is
// squared and summed in the order distance() uses. Rounding is monotonic, so
// for every a in the box |a.x − p.x| as distance() rounds it is at least the
// rounded gap, and so on through the squares, the sums and the square root:
// the bound holds for the rounded distances themselves, not only for exact
// ones, and an index that skips a box only when this bound exceeds the
// acceptance distance never skips a node the walk would accept.
inline double lowerBound(const NodeBox& box, const Vec3& p) {
  const auto gap = [](double value, double low, double high) {
    if (value < low) return low - value;
    if (value > high) return value - high;
    return 0.0;
  };
  const double gx = gap(p.x, box.low.x, box.high.x);
  const double gy = gap(p.y, box.low.y, box.high.y);
  const double gz = gap(p.z, box.low.z, box.high.z);
  return std::sqrt(gx * gx + gy * gy + gz * gz);
}

// True when every component of p is finite.
inline bool isFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace gc
