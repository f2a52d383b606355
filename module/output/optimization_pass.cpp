#include "output/optimization_pass.h"

#include <cstdint>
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

// A node a pass tests (one with a left child), in the order of the passes,
// with what the last test of its pair found.
//
// A pair's test reads only the node's segment and its left child's segment
// and links, which only a merge at the node or at that child changes: so a
// pair found to stay is not tested again until such a merge. A merge never
// takes a node's left child away without giving it another, so later passes
// test the nodes of the first in the same order, less those dropped.
struct PassNode {
  enum State : std::uint8_t { kUntested, kKept, kDropped };
  SkeletonNode* node;
  State state;
  bool chainStart;  // the first of its chain: no node of this list has it as left child
};

// Tests a pair and marks what became of it: on a merge the dropped child is
// the next node of the list that is not yet dropped, and the host's pair
// (host: the node's entry whose left child it is, or none) must be tested
// again. Returns whether it merged.
bool testPair(std::vector<PassNode>& list, std::size_t at, std::size_t host, const AngleLimit& straight) {
  if (!mergeStraightChild(*list[at].node, straight)) {
    list[at].state = PassNode::kKept;
    return false;
  }
  list[at].state = PassNode::kUntested;
  if (host < list.size()) list[host].state = PassNode::kUntested;
  return true;
}

constexpr std::size_t kNoHost = static_cast<std::size_t>(-1);

// The first pass over the subtree of top, in pre-order (a node, its whole
// left subtree, then its right one): each chain is walked along left, and the
// side branches met are stacked to follow, the deepest first. The walk stops
// at a node without a left child, side branch and all. With a list, every
// node tested is added to it with what its test found.
int firstPass(SkeletonNode* top, const AngleLimit& straight, std::vector<SkeletonNode*>& stack,
              std::vector<PassNode>* list) {
  int dropped = 0;
  stack.clear();
  if (top != nullptr) stack.push_back(top);
  while (!stack.empty()) {
    SkeletonNode* n = stack.back();
    stack.pop_back();
    std::size_t host = kNoHost;  // the entry of the node whose left child n is
    for (; n->left; n = n->left.get()) {
      if (list == nullptr) {
        if (mergeStraightChild(*n, straight)) ++dropped;
      } else {
        list->push_back({n, PassNode::kUntested, host == kNoHost});
        const std::size_t at = list->size() - 1;
        if (testPair(*list, at, host, straight)) ++dropped;
        host = at;
      }
      if (n->right) stack.push_back(n->right.get());
    }
  }
  return dropped;
}

// A later pass: the list in order, testing only the pairs not known to stay.
int laterPass(std::vector<PassNode>& list, const AngleLimit& straight) {
  int dropped = 0;
  std::size_t host = kNoHost;
  for (std::size_t at = 0; at < list.size(); ++at) {
    if (list[at].chainStart) host = kNoHost;
    if (list[at].state == PassNode::kDropped) continue;
    if (list[at].state == PassNode::kUntested) {
      const SkeletonNode* child = list[at].node->left.get();
      if (testPair(list, at, host, straight)) {
        ++dropped;
        std::size_t next = at + 1;
        while (next < list.size() && list[next].state == PassNode::kDropped) ++next;
        if (next < list.size() && list[next].node == child) list[next].state = PassNode::kDropped;
      }
    }
    host = at;
  }
  return dropped;
}

}  // namespace

int optimizeSubtree(SkeletonNode* node, double minAngle) {
  std::vector<SkeletonNode*> stack;
  return firstPass(node, AngleLimit(minAngle), stack, nullptr);
}

int optimizePass(OutputContext& context, double minAngle) {
  const AngleLimit straight(minAngle);
  std::vector<SkeletonNode*> stack;
  int dropped = 0;
  for (TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    dropped += firstPass(entry->root.get(), straight, stack, nullptr);
  }
  return dropped;
}

int optimizeTrees(OutputContext& context, double minAngle, int passes) {
  if (passes <= 0) return 0;
  const AngleLimit straight(minAngle);
  std::vector<SkeletonNode*> stack;
  std::vector<PassNode> list;
  int dropped = 0;
  for (TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    dropped += firstPass(entry->root.get(), straight, stack, &list);
  }
  if (dropped == 0) return 0;
  for (int pass = 1; pass < passes; ++pass) {
    const int droppedNow = laterPass(list, straight);
    if (droppedNow == 0) break;
    dropped += droppedNow;
  }
  return dropped;
}

}  // namespace gc
