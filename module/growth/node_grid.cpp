#include "growth/node_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace gc {

namespace {

// Every coordinate inside the block, measured in cells from the block's
// corner, stays below 2^24 (see layOut), so the rounding in (v − origin) ×
// (1 / cellSize) moves a node or a search limit by less than 2^-20 of a
// cell. The search ranges reach this much further on each side.
constexpr double kMargin = 1.0 / 1024;
constexpr double kLimit = 16777216.0;  // 2^24 cells
constexpr std::size_t kFewAside = 256;

double component(const Vec3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

bool isFiniteBox(const NodeBox& box) { return isFinite(box.low) && isFinite(box.high); }

}  // namespace

NodeGrid::NodeGrid(const NodeBox& expected, double cellSize, std::size_t cellBudget)
    : cellBudget_(std::max<std::size_t>(cellBudget, 1)) {
  layOut(expected, cellSize);
}

void NodeGrid::layOut(const NodeBox& region, double cellSize) {
  cellSize_ = 0.0;
  grid_.clear();
  boxes_.clear();
  placed_.clear();
  nextInCell_.clear();
  if (!isFiniteBox(region) || !std::isfinite(cellSize) || !(cellSize > 1e-100)) return;
  const Vec3 extent = region.high - region.low;
  // Cells no smaller than the budget allows.
  const double volume = (extent.x + cellSize) * (extent.y + cellSize) * (extent.z + cellSize);
  const double least = std::cbrt(volume / static_cast<double>(cellBudget_));
  double size = std::max(cellSize, least);
  std::int64_t cells[3];
  for (;;) {
    double total = 1;
    for (int axis = 0; axis < 3; ++axis) {
      const double along = std::floor(component(extent, axis) / size) + 1;
      cells[axis] = static_cast<std::int64_t>(std::min(along, kLimit));
      total = total * along;
    }
    if (total <= static_cast<double>(cellBudget_)) break;
    size = size * 1.25;
  }
  const double origin[3] = {region.low.x, region.low.y, region.low.z};
  for (int axis = 0; axis < 3; ++axis) {
    // The block's corner must be small in cells too, or positions would
    // round by whole cells.
    if (!(std::fabs(origin[axis]) / size < kLimit)) return;
  }
  cellSize_ = size;
  perCell_ = 1 / size;
  for (int axis = 0; axis < 3; ++axis) {
    origin_[axis] = origin[axis];
    cells_[axis] = cells[axis];
  }
  grid_.resize(static_cast<std::size_t>(cells_[0] * cells_[1] * cells_[2]));
}

bool NodeGrid::cellAlong(double v, int axis, std::int64_t& cell) const {
  const double scaled = (v - origin_[axis]) * perCell_;
  if (!(scaled >= 0 && scaled < static_cast<double>(cells_[axis]))) return false;
  cell = static_cast<std::int64_t>(scaled);  // the floor, for scaled ≥ 0
  return true;
}

bool NodeGrid::place(const IndexedNode& node) {
  // Chains count in 32 bits; any node past that waits aside.
  if (grid_.empty() || placed_.size() >= static_cast<std::size_t>(INT32_MAX)) return false;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
  if (!cellAlong(node.position.x, 0, x) || !cellAlong(node.position.y, 1, y) || !cellAlong(node.position.z, 2, z)) {
    return false;
  }
  Cell& cell = grid_[static_cast<std::size_t>((x * cells_[1] + y) * cells_[2] + z)];
  if (cell.box < 0) {
    boxes_.emplace_back();
    cell.box = static_cast<std::int32_t>(boxes_.size() - 1);
  }
  include(boxes_[static_cast<std::size_t>(cell.box)], node.position);
  placed_.push_back(node);
  nextInCell_.push_back(cell.head);
  cell.head = static_cast<std::int32_t>(placed_.size() - 1);
  return true;
}

void NodeGrid::add(const IndexedNode& node) {
  ++count_;
  if (!isFinite(node.position)) {
    unbounded_.push_back(node);
    return;
  }
  if (place(node)) return;
  outside_.push_back(node);
  if (growable_ && cellSize_ > 0 && outside_.size() > std::max(kFewAside, count_ / 8)) grow();
}

void NodeGrid::grow() {
  std::vector<IndexedNode> all = std::move(placed_);
  all.insert(all.end(), outside_.begin(), outside_.end());
  NodeBox region;
  for (const IndexedNode& node : all) include(region, node.position);
  // Room around the nodes for the ones still to come.
  const Vec3 room = (region.high - region.low) * 0.1;
  region.low = region.low - room;
  region.high = region.high + room;
  layOut(region, cellSize_);
  outside_.clear();
  for (const IndexedNode& node : all) {
    if (!place(node)) outside_.push_back(node);
  }
  growable_ = outside_.empty();
}

void NodeGrid::rangeAlong(double v, double bound, int axis, std::int64_t& low, std::int64_t& high) const {
  const double lowCell = (v - bound - origin_[axis]) * perCell_;
  const double highCell = (v + bound - origin_[axis]) * perCell_;
  low = 0;
  high = cells_[axis] - 1;
  // Far away or not finite: every cell along the axis.
  if (!(std::fabs(lowCell) < kLimit && std::fabs(highCell) < kLimit)) return;
  low = std::max<std::int64_t>(low, static_cast<std::int64_t>(std::floor(lowCell - kMargin)));
  high = std::min<std::int64_t>(high, static_cast<std::int64_t>(std::floor(highCell + kMargin)));
}

}  // namespace gc
