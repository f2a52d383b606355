#pragma once

// Small hand-made inputs for the output stages: branch records with their
// paths, and skeleton chains.

#include <cstddef>
#include <memory>
#include <vector>

#include "growth/branch_record.h"
#include "output/skeleton_node.h"

namespace gc::testing {

struct NodeFixture {
  Vec3 position;
  std::int32_t stepIndex = 0;
  double thickness = 0.0;
  int sideBranch = -1;  // index of the record that ended on this node, or −1
};

struct RecordFixture {
  std::vector<NodeFixture> path;  // from the tip on
  bool freeStanding = true;
  Vec3 tipDirection{0.0, -1.0, 0.0};
};

// Records as growth leaves them: the tip node's direction is the given one,
// every other node's the displacement from the node before it.
inline GrownBranches makeBranches(const std::vector<RecordFixture>& fixtures) {
  GrownBranches grown;
  grown.count = static_cast<int>(fixtures.size());
  grown.records = std::make_unique<BranchRecord[]>(fixtures.size());
  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    BranchRecord& record = grown.records[i];
    record.freeStanding = fixtures[i].freeStanding;
    PathLink* link = &record.head;
    const PathNode* previous = nullptr;
    for (const NodeFixture& fixture : fixtures[i].path) {
      auto node = std::make_unique<PathNode>();
      node->position = fixture.position;
      node->direction = previous ? fixture.position - previous->position : fixtures[i].tipDirection;
      node->stepIndex = fixture.stepIndex;
      node->thickness = fixture.thickness;
      if (fixture.sideBranch >= 0) node->sideBranch = &grown.records[static_cast<std::size_t>(fixture.sideBranch)];
      previous = node.get();
      record.tail = node.get();
      *link = std::move(node);
      link = &(*link)->next;
    }
  }
  return grown;
}

// A straight vertical path from the tip at height top down to base, n nodes.
inline std::vector<NodeFixture> verticalPath(double x, double top, double base, int n) {
  std::vector<NodeFixture> path;
  for (int k = 0; k < n; ++k) {
    const double y = top + (base - top) * k / (n - 1);
    path.push_back({{x, y, 0.0}, k, 0.01 * (k + 1)});
  }
  return path;
}

// A chain joined through left from the first position on; each node's
// segment is the vector from its parent, the first node's firstSegment.
inline std::unique_ptr<SkeletonNode> makeChain(const std::vector<Vec3>& positions, Vec3 firstSegment,
                                               std::int32_t stepIndex = 0) {
  std::unique_ptr<SkeletonNode> root;
  SkeletonNode* last = nullptr;
  for (const Vec3& p : positions) {
    auto node = std::make_unique<SkeletonNode>();
    node->position = p;
    node->segment = last ? p - last->position : firstSegment;
    node->stepIndex = stepIndex;
    SkeletonNode* added = node.get();
    if (last) {
      last->left = std::move(node);
    } else {
      root = std::move(node);
    }
    last = added;
  }
  return root;
}

// The nodes met by following left from node, node included (const or not,
// as node is).
template <class Node>
std::vector<Node*> leftWalk(Node* node) {
  std::vector<Node*> nodes;
  for (; node != nullptr; node = node->left.get()) nodes.push_back(node);
  return nodes;
}

}  // namespace gc::testing
