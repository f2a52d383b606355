#include "output/optimization_pass.h"

#include <memory>
#include <utility>
#include <vector>

#include "geometry/angle_limit.h"

namespace gc {

namespace {

// Drops node's left child when it only continues node's segment in nearly
// the same direction. Returns whether it did.
bool mergeStraightChild(SkeletonNode& node, const AngleLimit& minAngle) {
  SkeletonNode* child = node.left.get();
  if (!minAngle.atMost(node.segment, child->segment) || child->right || !child->left) return false;
  node.segment = node.segment + child->segment;
  SkeletonLink dropped = std::move(node.left);
  node.left = std::move(dropped->left);
  return true;
}

}  // namespace

int optimizeSubtree(SkeletonNode* node, double minAngle) {
  // Pre-order without recursion: the right child is pushed first so that the
  // whole left subtree is thinned before it.
  const AngleLimit straight(minAngle);
  std::vector<SkeletonNode*> stack;
  int dropped = 0;
  if (node != nullptr) stack.push_back(node);
  while (!stack.empty()) {
    SkeletonNode& n = *stack.back();
    stack.pop_back();
    if (!n.left) continue;
    if (mergeStraightChild(n, straight)) ++dropped;
    if (n.right) stack.push_back(n.right.get());
    stack.push_back(n.left.get());
  }
  return dropped;
}

int optimizePass(OutputContext& context, double minAngle) {
  int dropped = 0;
  for (TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    dropped += optimizeSubtree(entry->root.get(), minAngle);
  }
  return dropped;
}

}  // namespace gc
