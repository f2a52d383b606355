#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "growth/indexed_node.h"
#include "growth/node_box.h"

namespace gc {

// NodeGrid: path nodes in a block of cubic cells, for searches within a
// distance while the grid fills.
//
// The block covers the region where the nodes are expected; nodes outside it
// are kept aside and visited by every search, and once many are aside the
// block grows to take them in. Nodes with a non-finite position stay aside.
// So a search never misses a node because of where it lies.
class NodeGrid {
 public:
  // expected: the region the nodes will mostly fill; cellSize: about the
  // distance of a typical search; cellBudget: the most cells to allocate
  // (cells grow larger rather than more numerous). A region or size that is
  // not finite and positive keeps every node aside.
  NodeGrid(const NodeBox& expected, double cellSize, std::size_t cellBudget);

  void add(const IndexedNode& node);
  std::size_t size() const { return count_; }

  // Calls visit(node) for every node that may lie within bound of point, in
  // no particular order: every node whose rounded distance() to point is at
  // most bound, and others. bound is read again before each cell, so visit
  // may narrow it as it finds closer nodes.
  template <class Visit>
  void forEachWithin(const Vec3& point, const double& bound, Visit&& visit) const;

 private:
  // A cell's nodes are a chain through placed_, newest first, and its box is
  // one of boxes_: a search reads eight bytes of each empty cell it passes.
  struct Cell {
    std::int32_t head = -1;  // −1: empty
    std::int32_t box = -1;   // set with the first node
  };

  // Lays out the block over region with cells of at least cellSize.
  void layOut(const NodeBox& region, double cellSize);
  // The cell coordinate of v along axis, or false when v lies outside the block.
  bool cellAlong(double v, int axis, std::int64_t& cell) const;
  bool place(const IndexedNode& node);
  // Grows the block over every node aside and places them.
  void grow();
  // The cells along axis that can hold a node within bound of v.
  void rangeAlong(double v, double bound, int axis, std::int64_t& low, std::int64_t& high) const;

  std::size_t cellBudget_;
  bool growable_ = true;  // false once growing left nodes outside
  double cellSize_ = 0.0;  // 0: no block, every node aside
  double perCell_ = 0.0;   // 1 / cellSize_
  double origin_[3] = {0.0, 0.0, 0.0};
  std::int64_t cells_[3] = {0, 0, 0};
  std::vector<Cell> grid_;
  std::vector<NodeBox> boxes_;  // of the cells that hold nodes
  std::vector<IndexedNode> placed_;  // every node in the block, in the order placed
  std::vector<std::int32_t> nextInCell_;  // per placed node, the next of its cell or −1
  std::vector<IndexedNode> outside_;    // finite, outside the block
  std::vector<IndexedNode> unbounded_;  // a non-finite component
  std::size_t count_ = 0;
};

template <class Visit>
void NodeGrid::forEachWithin(const Vec3& point, const double& bound, Visit&& visit) const {
  for (const IndexedNode& node : unbounded_) visit(node);
  for (const IndexedNode& node : outside_) visit(node);
  if (grid_.empty()) return;
  std::int64_t low[3];
  std::int64_t high[3];
  rangeAlong(point.x, bound, 0, low[0], high[0]);
  rangeAlong(point.y, bound, 1, low[1], high[1]);
  rangeAlong(point.z, bound, 2, low[2], high[2]);
  for (std::int64_t x = low[0]; x <= high[0]; ++x) {
    for (std::int64_t y = low[1]; y <= high[1]; ++y) {
      const Cell* cell = &grid_[static_cast<std::size_t>((x * cells_[1] + y) * cells_[2] + low[2])];
      for (std::int64_t z = low[2]; z <= high[2]; ++z, ++cell) {
        if (cell->head < 0 || lowerBound(boxes_[static_cast<std::size_t>(cell->box)], point) > bound) continue;
        for (std::int32_t i = cell->head; i >= 0; i = nextInCell_[static_cast<std::size_t>(i)]) {
          visit(placed_[static_cast<std::size_t>(i)]);
        }
      }
    }
  }
}

}  // namespace gc
