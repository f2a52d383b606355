#pragma once

#include <cstdint>
#include <memory>

#include "geometry/node_pool.h"
#include "geometry/vec3.h"

namespace gc {

class SkeletonNode;

// A link to a subtree; nodes of an output step's pool stay to it.
using SkeletonLink = PooledLink<SkeletonNode>;

// SkeletonNode: one point of an output tree.
//
// `left` leads on toward the tip of the same branch, `right` into a side
// branch or a twig. A node owns both subtrees; destroying it destroys them
// without recursion, so chains and trees of any depth are safe.
class SkeletonNode {
 public:
  SkeletonNode() = default;
  SkeletonNode(const SkeletonNode&) = delete;
  SkeletonNode& operator=(const SkeletonNode&) = delete;
  ~SkeletonNode();

  std::uint8_t isTrunk = 0;  // on the main chain of a trunk tree
  std::uint8_t isTwig = 0;   // made by twig generation
  std::uint8_t pooled = 0;   // made by a NodePool
  // Beside the flags, in the word they leave mostly empty: a smaller node.
  std::int32_t stepIndex = 0;
  SkeletonLink left;
  SkeletonLink right;
  Vec3 position;
  // The vector from the parent's position (the first node of a chain: its
  // path node's direction negated; twig nodes: the step to the next node).
  Vec3 segment;
  double thickness = 0.0;
};

}  // namespace gc
