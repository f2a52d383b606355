#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/vec3.h"
#include "growth/node_box.h"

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
//
// The cubes over the region where tips are expected sit in one dense block,
// each a chain through one array of tips; cubes outside it are kept by key.
// Where the tips land changes only how fast the answers come.
class TipGrid {
 public:
  // expected: where most tips will lie (none: every cube by key);
  // cubeBudget: the most cubes of the dense block, which takes larger cubes
  // rather than more of them.
  explicit TipGrid(double edge, const NodeBox& expected = {}, std::size_t cubeBudget = 0);

  void add(const Vec3& tip);
  bool anyCloser(const Vec3& point, double radius) const;

  // Every tip added, in the order of adding.
  const std::vector<Vec3>& inOrder() const { return inOrder_; }

 private:
  // One tip of the dense block and the next tip of its cube (−1: the last).
  struct ChainedTip {
    Vec3 tip;
    std::int32_t next = -1;
  };

  std::int64_t cubeIndex(double coordinate) const;
  void layOutBlock(const NodeBox& expected, std::size_t cubeBudget);
  // The block's slot of cube (i, j, k), or −1 outside the block.
  std::int64_t blockSlot(std::int64_t i, std::int64_t j, std::int64_t k) const;
  // Any tip of the block's cubes within [low, high] closer than radius.
  bool anyInBlock(const std::int64_t low[3], const std::int64_t high[3], const Vec3& point, double radius) const;
  bool anyInCube(std::int64_t i, std::int64_t j, std::int64_t k, const Vec3& point, double radius) const;

  double edge_;
  double perEdge_;  // 1 / edge_
  bool usable_;  // an edge the cubes can be built with
  std::int64_t blockLow_[3] = {0, 0, 0};
  std::int64_t blockCubes_[3] = {0, 0, 0};  // all 0: no block
  std::vector<std::int32_t> blockHeads_;    // per cube of the block, its first tip or −1
  std::vector<ChainedTip> blockTips_;
  std::unordered_map<std::uint64_t, std::vector<Vec3>> cubes_;
  std::vector<Vec3> outliers_;
  std::vector<Vec3> inOrder_;
};

}  // namespace gc
