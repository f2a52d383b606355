#include "growth/tip_grid.h"

#include <algorithm>
#include <cmath>

namespace gc {

namespace {

// Within these magnitudes squares neither overflow nor underflow, so a tip
// closer than radius is closer than radius along every axis.
constexpr double kLargest = 1e100;
constexpr double kSmallestRadius = 1e-100;
// Cube indices are clamped to ±2^20 (a monotone map, so bounds still hold)
// and packed 21 bits per axis.
constexpr std::int64_t kIndexLimit = std::int64_t{1} << 20;
// A query of more cubes than this walks every tip instead.
constexpr std::int64_t kMostCubes = 4096;
// Widens the bounds far beyond the rounding of the subtractions they stand for.
constexpr double kSlack = 1e-9;

bool within(double value, double limit) { return std::fabs(value) <= limit; }

bool inRange(const Vec3& p) { return within(p.x, kLargest) && within(p.y, kLargest) && within(p.z, kLargest); }

std::uint64_t cubeKey(std::int64_t i, std::int64_t j, std::int64_t k) {
  const auto bits = [](std::int64_t index) { return static_cast<std::uint64_t>(index + kIndexLimit); };
  return bits(i) << 42 | bits(j) << 21 | bits(k);
}

// The scan's own test of one tip.
bool closer(const Vec3& point, double radius, const Vec3& tip) {
  return !(point.x + radius < tip.x) && point.x - radius < tip.x && distance(point, tip) < radius;
}

bool anyOf(const std::vector<Vec3>& tips, const Vec3& point, double radius) {
  return std::any_of(tips.begin(), tips.end(), [&](const Vec3& tip) { return closer(point, radius, tip); });
}

}  // namespace

TipGrid::TipGrid(double edge, const NodeBox& expected, std::size_t cubeBudget)
    : edge_(edge), perEdge_(1 / edge), usable_(edge >= kSmallestRadius && edge <= kLargest) {
  if (usable_ && cubeBudget > 0 && inRange(expected.low) && inRange(expected.high)) layOutBlock(expected, cubeBudget);
}

void TipGrid::layOutBlock(const NodeBox& expected, std::size_t cubeBudget) {
  const double low[3] = {expected.low.x, expected.low.y, expected.low.z};
  const double high[3] = {expected.high.x, expected.high.y, expected.high.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (!(low[axis] <= high[axis])) return;
  }
  // Larger cubes until the block fits the budget; any edge gives the same answers.
  for (;;) {
    double total = 1;
    for (int axis = 0; axis < 3; ++axis) {
      blockLow_[axis] = cubeIndex(low[axis]);
      blockCubes_[axis] = cubeIndex(high[axis]) - blockLow_[axis] + 1;
      total = total * static_cast<double>(blockCubes_[axis]);
    }
    if (total <= static_cast<double>(cubeBudget)) break;
    if (!(edge_ * 1.25 <= kLargest)) {
      blockCubes_[0] = blockCubes_[1] = blockCubes_[2] = 0;
      return;
    }
    edge_ = edge_ * 1.25;
    perEdge_ = 1 / edge_;
  }
  blockHeads_.assign(static_cast<std::size_t>(blockCubes_[0] * blockCubes_[1] * blockCubes_[2]), -1);
}

std::int64_t TipGrid::blockSlot(std::int64_t i, std::int64_t j, std::int64_t k) const {
  i -= blockLow_[0];
  j -= blockLow_[1];
  k -= blockLow_[2];
  if (i < 0 || i >= blockCubes_[0] || j < 0 || j >= blockCubes_[1] || k < 0 || k >= blockCubes_[2]) return -1;
  return (i * blockCubes_[1] + j) * blockCubes_[2] + k;
}

bool TipGrid::anyInBlock(const std::int64_t low[3], const std::int64_t high[3], const Vec3& point,
                         double radius) const {
  std::int64_t from[3];
  std::int64_t to[3];
  for (int axis = 0; axis < 3; ++axis) {
    from[axis] = std::max<std::int64_t>(low[axis] - blockLow_[axis], 0);
    to[axis] = std::min<std::int64_t>(high[axis] - blockLow_[axis], blockCubes_[axis] - 1);
    if (from[axis] > to[axis]) return false;
  }
  for (std::int64_t i = from[0]; i <= to[0]; ++i) {
    for (std::int64_t j = from[1]; j <= to[1]; ++j) {
      const std::int32_t* heads = &blockHeads_[static_cast<std::size_t>((i * blockCubes_[1] + j) * blockCubes_[2])];
      for (std::int64_t k = from[2]; k <= to[2]; ++k) {
        for (std::int32_t t = heads[k]; t >= 0; t = blockTips_[static_cast<std::size_t>(t)].next) {
          if (closer(point, radius, blockTips_[static_cast<std::size_t>(t)].tip)) return true;
        }
      }
    }
  }
  return false;
}

bool TipGrid::anyInCube(std::int64_t i, std::int64_t j, std::int64_t k, const Vec3& point, double radius) const {
  const std::int64_t slot = blockSlot(i, j, k);
  if (slot >= 0) {
    for (std::int32_t t = blockHeads_[static_cast<std::size_t>(slot)]; t >= 0;
         t = blockTips_[static_cast<std::size_t>(t)].next) {
      if (closer(point, radius, blockTips_[static_cast<std::size_t>(t)].tip)) return true;
    }
    return false;
  }
  if (cubes_.empty()) return false;
  const auto cube = cubes_.find(cubeKey(i, j, k));
  return cube != cubes_.end() && anyOf(cube->second, point, radius);
}

std::int64_t TipGrid::cubeIndex(double coordinate) const {
  // Any map that never decreases will do, as long as tips and queries share it.
  const double index = std::clamp(coordinate * perEdge_, -static_cast<double>(kIndexLimit),
                                  static_cast<double>(kIndexLimit));
  const auto truncated = static_cast<std::int64_t>(index);
  return static_cast<double>(truncated) > index ? truncated - 1 : truncated;
}

void TipGrid::add(const Vec3& tip) {
  inOrder_.push_back(tip);
  if (!usable_) return;
  if (!inRange(tip)) {
    outliers_.push_back(tip);
    return;
  }
  const std::int64_t i = cubeIndex(tip.x);
  const std::int64_t j = cubeIndex(tip.y);
  const std::int64_t k = cubeIndex(tip.z);
  const std::int64_t slot = blockSlot(i, j, k);
  if (slot < 0) {
    cubes_[cubeKey(i, j, k)].push_back(tip);
    return;
  }
  std::int32_t& head = blockHeads_[static_cast<std::size_t>(slot)];
  blockTips_.push_back(ChainedTip{tip, head});
  head = static_cast<std::int32_t>(blockTips_.size() - 1);
}

bool TipGrid::anyCloser(const Vec3& point, double radius) const {
  // No distance is below a radius that is not positive (or is NaN).
  if (!(radius > 0)) return false;
  if (!usable_ || !inRange(point) || radius < kSmallestRadius || radius > kLargest) {
    return anyOf(inOrder_, point, radius);
  }
  std::int64_t low[3];
  std::int64_t high[3];
  const double centre[3] = {point.x, point.y, point.z};
  std::int64_t cubes = 1;
  for (int axis = 0; axis < 3; ++axis) {
    const double slack = kSlack * (std::fabs(centre[axis]) + radius);
    low[axis] = cubeIndex(centre[axis] - radius - slack);
    high[axis] = cubeIndex(centre[axis] + radius + slack);
    cubes *= high[axis] - low[axis] + 1;
    if (cubes > kMostCubes) return anyOf(inOrder_, point, radius);
  }
  // Without cubes by key every tip in range is in the block's part of the range.
  if (cubes_.empty()) return anyInBlock(low, high, point, radius) || anyOf(outliers_, point, radius);
  for (std::int64_t i = low[0]; i <= high[0]; ++i) {
    for (std::int64_t j = low[1]; j <= high[1]; ++j) {
      for (std::int64_t k = low[2]; k <= high[2]; ++k) {
        if (anyInCube(i, j, k, point, radius)) return true;
      }
    }
  }
  return anyOf(outliers_, point, radius);
}

}  // namespace gc
