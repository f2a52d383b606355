#include "output/optimization_pass.h"

#include <memory>
#include <utility>
#include <vector>

namespace gc {

namespace {

// Drops node's left child when it only continues node's segment in nearly
// the same direction.
void mergeStraightChild(SkeletonNode& node, double minAngle) {
  SkeletonNode* child = node.left.get();
  const double angle = angleBetween(node.segment, child->segment);
  if (!(angle <= minAngle) || child->right || !child->left) return;
  node.segment = node.segment + child->segment;
  std::unique_ptr<SkeletonNode> dropped = std::move(node.left);
  node.left = std::move(dropped->left);
}

}  // namespace

void optimizeSubtree(SkeletonNode* node, double minAngle) {
  // Pre-order without recursion: the right child is pushed first so that the
  // whole left subtree is thinned before it.
  std::vector<SkeletonNode*> stack;
  if (node != nullptr) stack.push_back(node);
  while (!stack.empty()) {
    SkeletonNode& n = *stack.back();
    stack.pop_back();
    if (!n.left) continue;
    mergeStraightChild(n, minAngle);
    if (n.right) stack.push_back(n.right.get());
    stack.push_back(n.left.get());
  }
}

void optimizePass(OutputContext& context, double minAngle) {
  for (TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    optimizeSubtree(entry->root.get(), minAngle);
  }
}

}  // namespace gc
