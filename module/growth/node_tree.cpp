/*
 * Builds the tree by splitting the finite nodes at medians, reordering them in place so that every
 * part owns one contiguous range. A part is stored before its children, which makes the root part
 * 0, where searches start.
 */
#include "growth/node_tree.h"

#include <algorithm>

namespace gc {

namespace {

constexpr std::uint32_t kLeafSize = 8;

double component(const Vec3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

NodeTree::NodeTree(std::vector<IndexedNode> nodes) {
  for (IndexedNode& node : nodes) {
    // A NaN coordinate would break the ordering that nth_element needs.
    if (isFinite(node.position)) {
      nodes_.push_back(node);
    } else {
      aside_.push_back(node);
    }
  }
  if (!nodes_.empty()) build(0, static_cast<std::uint32_t>(nodes_.size()));
}

std::int32_t NodeTree::build(std::uint32_t begin, std::uint32_t end) {
  const auto index = static_cast<std::int32_t>(parts_.size());
  parts_.push_back(Part{});
  NodeBox box;
  for (std::uint32_t i = begin; i < end; ++i) include(box, nodes_[i].position);
  parts_.back().box = box;
  parts_.back().begin = begin;
  parts_.back().end = end;
  if (end - begin <= kLeafSize) return index;

  // Split at the median along the box's longest side.
  const Vec3 size = box.high - box.low;
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
  // Nine nodes split into 4 and 5. Neither half is ever empty, so the recursion ends even when all
  // positions coincide.
  const std::uint32_t middle = begin + (end - begin) / 2;
  std::nth_element(nodes_.begin() + begin, nodes_.begin() + middle, nodes_.begin() + end,
                   [axis](const IndexedNode& a, const IndexedNode& b) {
                     return component(a.position, axis) < component(b.position, axis);
                   });
  const std::int32_t low = build(begin, middle);
  const std::int32_t high = build(middle, end);
  // Reached by index, because the recursive calls append to parts_ and may reallocate it.
  parts_[static_cast<std::size_t>(index)].lowChild = low;
  parts_[static_cast<std::size_t>(index)].highChild = high;
  return index;
}

}  // namespace gc
