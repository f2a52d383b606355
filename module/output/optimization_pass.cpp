#include "output/optimization_pass.h"

#include <memory>
#include <utility>
#include <vector>

namespace gc {

namespace {

// Drops node's left child when it only continues node's segment in nearly
// the same direction. Returns whether it did.
bool mergeStraightChild(SkeletonNode& node, double minAngle) {
  SkeletonNode* child = node.left.get();
  const double angle = angleBetween(node.segment, child->segment);
  if (!(angle <= minAngle) || child->right || !child->left) return false;
  node.segment = node.segment + child->segment;
  SkeletonLink dropped = std::move(node.left);
  node.left = std::move(dropped->left);
  return true;
}

}  // namespace

int optimizeSubtree(SkeletonNode* node, double minAngle) {
  // Pre-order without recursion: the right child is pushed first so that the
  // whole left subtree is thinned before it.
  std::vector<SkeletonNode*> stack;
  int dropped = 0;
  if (node != nullptr) stack.push_back(node);
  while (!stack.empty()) {
    SkeletonNode& n = *stack.back();
    stack.pop_back();
    if (!n.left) continue;
    if (mergeStraightChild(n, minAngle)) ++dropped;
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
