#include "output/tree_build.h"

#include <utility>
#include <vector>

#include "output/optimization_pass.h"
#include "output/twig_generation.h"

namespace gc {

namespace {

// A node whose path node was joined by another branch, waiting for that
// branch's chain.
struct JoinSite {
  SkeletonNode* host;
  const BranchRecord* branch;
};

SkeletonLink nodeOf(NodePool<SkeletonNode>& pool, const PathNode& pathNode) {
  SkeletonLink node(pool.make());
  node->position = pathNode.position;
  node->segment = pathNode.next ? pathNode.position - pathNode.next->position : -pathNode.direction;
  node->thickness = pathNode.thickness;
  node->stepIndex = pathNode.stepIndex;
  return node;
}

// The chain of one path: each node's left is the node of the path node before
// it, so the result (the node of the last path node) leads from base to tip.
// Nodes joined by another branch are appended to joins.
SkeletonLink pathChain(NodePool<SkeletonNode>& pool, const PathNode* head, std::vector<JoinSite>& joins) {
  SkeletonLink chain;
  for (const PathNode* p = head; p != nullptr; p = p->next.get()) {
    SkeletonLink node = nodeOf(pool, *p);
    node->left = std::move(chain);
    if (p->sideBranch != nullptr) joins.push_back({node.get(), p->sideBranch});
    chain = std::move(node);
  }
  return chain;
}

// The chain of a record's path with the chains of every branch that joined it,
// and of every branch that joined those, hung on the joined nodes' right.
SkeletonLink branchTree(NodePool<SkeletonNode>& pool, const BranchRecord& record) {
  std::vector<JoinSite> joins;
  SkeletonLink root = pathChain(pool, record.head.get(), joins);
  while (!joins.empty()) {
    const JoinSite site = joins.back();
    joins.pop_back();
    site.host->right = pathChain(pool, site.branch->head.get(), joins);
  }
  return root;
}

// Inserts in front of the first entry whose root is at the same height or
// higher, so that of two trees of equal height the later one comes first.
void insertByHeight(std::unique_ptr<TreeEntry>& list, std::unique_ptr<TreeEntry> entry) {
  const double height = entry->root->position.y;
  std::unique_ptr<TreeEntry>* slot = &list;
  while (*slot && !((*slot)->root->position.y >= height)) slot = &(*slot)->next;
  entry->next = std::move(*slot);
  *slot = std::move(entry);
}

}  // namespace

void buildTrees(OutputContext& context, const GrownBranches& records, const OutputSettings& settings,
                RandomSource& generator) {
  if (!records.records) return;

  context.segments = settings.segments;
  context.branchThickness = settings.branchThickness;
  context.trunkThickness = settings.trunkThickness;
  context.assignRangeMap = static_cast<std::uint8_t>(settings.assignRangeWeightMap);
  context.assignThickMap = static_cast<std::uint8_t>(settings.assignThickWeightMap);
  context.rootSegmentFactor = settings.rootSegmentFactor;
  context.rootsGravity = settings.rootsGravity;
  context.rootsCrookedness = settings.rootsCrookedness;
  context.tipsThickness = settings.tipsThickness;
  context.numberOfRoots = settings.numberOfRoots;
  context.generator = &generator;

  context.twigCounter = 0;
  context.trees.reset();

  for (int i = 0; i < records.count; ++i) {
    const BranchRecord& record = records.records[i];
    if (!record.freeStanding) continue;
    SkeletonLink root = branchTree(context.nodes, record);
    if (!root) continue;
    if (i < settings.trunks) {
      for (SkeletonNode* node = root.get(); node != nullptr; node = node->left.get()) node->isTrunk = 1;
    }
    auto entry = std::make_unique<TreeEntry>();
    entry->root = std::move(root);
    insertByHeight(context.trees, std::move(entry));
  }

  for (TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    generateTwigs(context, entry->root.get(), settings.twigs, generator);
  }
  // Once a pass drops nothing the rest would not either: a preset's count of
  // passes in the billions must not hang the host.
  optimizeTrees(context, settings.minAngle, settings.optimizationPasses);
}

}  // namespace gc
