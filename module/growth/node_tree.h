#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "growth/indexed_node.h"
#include "growth/node_box.h"

namespace gc {

// NodeTree: a k-d tree over a fixed set of path nodes, for nearest-node
// searches.
//
// Nodes with a non-finite position are kept aside and visited by every
// search.
class NodeTree {
 public:
  NodeTree() = default;
  explicit NodeTree(std::vector<IndexedNode> nodes);

  // Calls visit(node) for every node that may lie within bound of point,
  // nearer parts of the tree first: every node whose rounded distance() to
  // point is at most bound, and others. bound is read again before each part
  // of the tree, so visit may narrow it as it finds closer nodes.
  template <class Visit>
  void forEachWithin(const Vec3& point, const double& bound, Visit&& visit) const;

 private:
  struct Part {
    NodeBox box;
    std::uint32_t begin = 0;  // the part's nodes are nodes_[begin, end)
    std::uint32_t end = 0;
    std::int32_t lowChild = -1;  // below the split; both −1 for a leaf
    std::int32_t highChild = -1;
  };

  std::int32_t build(std::uint32_t begin, std::uint32_t end);
  template <class Visit>
  void visitPart(std::int32_t part, const Vec3& point, const double& bound, Visit& visit) const;

  std::vector<IndexedNode> nodes_;
  std::vector<IndexedNode> aside_;
  std::vector<Part> parts_;
};

template <class Visit>
void NodeTree::forEachWithin(const Vec3& point, const double& bound, Visit&& visit) const {
  for (const IndexedNode& node : aside_) visit(node);
  if (!parts_.empty()) visitPart(0, point, bound, visit);
}

template <class Visit>
void NodeTree::visitPart(std::int32_t index, const Vec3& point, const double& bound, Visit& visit) const {
  const Part& part = parts_[static_cast<std::size_t>(index)];
  if (part.lowChild < 0) {
    for (std::uint32_t i = part.begin; i < part.end; ++i) visit(nodes_[i]);
    return;
  }
  // The child nearer to point first, so that bound narrows early.
  double firstGap = lowerBound(parts_[static_cast<std::size_t>(part.lowChild)].box, point);
  double secondGap = lowerBound(parts_[static_cast<std::size_t>(part.highChild)].box, point);
  std::int32_t first = part.lowChild;
  std::int32_t second = part.highChild;
  if (secondGap < firstGap) {
    std::swap(first, second);
    std::swap(firstGap, secondGap);
  }
  if (!(firstGap > bound)) visitPart(first, point, bound, visit);
  if (!(secondGap > bound)) visitPart(second, point, bound, visit);
}

}  // namespace gc
