#include "output/skeleton_node.h"

#include <utility>

namespace gc {

namespace {

// Destroys a whole subtree with constant stack depth: a node with a left child
// is rotated so that the child becomes the top (the node hangs on the child's
// right), and a node without one is freed once its right subtree is taken off.
// Every node is therefore freed with both links empty.
void destroySubtree(SkeletonLink top) {
  while (top) {
    if (top->left) {
      SkeletonLink child = std::move(top->left);
      top->left = std::move(child->right);
      child->right = std::move(top);
      top = std::move(child);
    } else {
      top = std::move(top->right);
    }
  }
}

}  // namespace

SkeletonNode::~SkeletonNode() {
  // A pooled child is its pool's to destroy, with whatever hangs on it.
  if (left && left->pooled) static_cast<void>(left.release());
  if (right && right->pooled) static_cast<void>(right.release());
  if (left) destroySubtree(std::move(left));
  if (right) destroySubtree(std::move(right));
}

}  // namespace gc
