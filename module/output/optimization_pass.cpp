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
  if (child->right || !child->left || !minAngle.atMost(node.segment, child->segment)) return false;
  node.segment = node.segment + child->segment;
  SkeletonLink dropped = std::move(node.left);
  node.left = std::move(dropped->left);
  return true;
}

// One pass over the subtree of top, in pre-order (a node, its whole left
// subtree, then its right one): each chain is walked along left, and the
// side branches met are stacked to follow, the deepest first. The walk stops
// at a node without a left child, side branch and all.
//
// Every pair tested is marked with its outcome; with trustMarks, a node
// marked as keeping its left child is not tested again. A pair's test reads
// only the node's segment and its left child's segment and links, which only
// a merge at the node or at that child changes: a merge clears both marks.
int thinSubtree(SkeletonNode* top, const AngleLimit& straight, bool trustMarks, std::vector<SkeletonNode*>& stack) {
  int dropped = 0;
  stack.clear();
  if (top != nullptr) stack.push_back(top);
  while (!stack.empty()) {
    SkeletonNode* n = stack.back();
    stack.pop_back();
    SkeletonNode* host = nullptr;  // the node whose left child n is
    for (; n->left; host = n, n = n->left.get()) {
      if (!trustMarks || !n->keepsLeft) {
        if (mergeStraightChild(*n, straight)) {
          ++dropped;
          n->keepsLeft = 0;
          if (host != nullptr) host->keepsLeft = 0;
        } else {
          n->keepsLeft = 1;
        }
      }
      if (n->right) stack.push_back(n->right.get());
    }
  }
  return dropped;
}

int thinTrees(OutputContext& context, const AngleLimit& straight, bool trustMarks,
              std::vector<SkeletonNode*>& stack) {
  int dropped = 0;
  for (TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    dropped += thinSubtree(entry->root.get(), straight, trustMarks, stack);
  }
  return dropped;
}

}  // namespace

int optimizeSubtree(SkeletonNode* node, double minAngle) {
  std::vector<SkeletonNode*> stack;
  return thinSubtree(node, AngleLimit(minAngle), false, stack);
}

int optimizePass(OutputContext& context, double minAngle) {
  std::vector<SkeletonNode*> stack;
  return thinTrees(context, AngleLimit(minAngle), false, stack);
}

int optimizeTrees(OutputContext& context, double minAngle, int passes) {
  // The first pass tests every pair and so marks every node it keeps a
  // child of; the marks of an earlier run are never read.
  const AngleLimit straight(minAngle);
  std::vector<SkeletonNode*> stack;
  int dropped = 0;
  for (int pass = 0; pass < passes; ++pass) {
    const int droppedNow = thinTrees(context, straight, pass > 0, stack);
    if (droppedNow == 0) break;
    dropped += droppedNow;
  }
  return dropped;
}

}  // namespace gc
