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

TipGrid::TipGrid(double edge) : edge_(edge), usable_(edge >= kSmallestRadius && edge <= kLargest) {}

std::int64_t TipGrid::cubeIndex(double coordinate) const {
  const double index = std::floor(coordinate / edge_);
  return static_cast<std::int64_t>(std::clamp(index, -static_cast<double>(kIndexLimit),
                                              static_cast<double>(kIndexLimit)));
}

void TipGrid::add(const Vec3& tip) {
  inOrder_.push_back(tip);
  if (!usable_) return;
  if (!inRange(tip)) {
    outliers_.push_back(tip);
    return;
  }
  cubes_[cubeKey(cubeIndex(tip.x), cubeIndex(tip.y), cubeIndex(tip.z))].push_back(tip);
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
  for (std::int64_t i = low[0]; i <= high[0]; ++i) {
    for (std::int64_t j = low[1]; j <= high[1]; ++j) {
      for (std::int64_t k = low[2]; k <= high[2]; ++k) {
        const auto cube = cubes_.find(cubeKey(i, j, k));
        if (cube != cubes_.end() && anyOf(cube->second, point, radius)) return true;
      }
    }
  }
  return anyOf(outliers_, point, radius);
}

}  // namespace gc
