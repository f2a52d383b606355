// Nodes, tree entries and the output context: defaults and destruction of
// structures far deeper than the call stack could recurse through.

#include "output/skeleton_node.h"

#include <memory>

#include <gtest/gtest.h>

#include "output/output_context.h"
#include "output/tree_entry.h"
#include "output/twig_generation.h"

namespace gc::testing {
namespace {

constexpr int kDeep = 1'000'000;

enum class Shape { LeftChain, RightChain, Zigzag };

// kDeep nodes, each hung on its parent's left, right or alternately both.
std::unique_ptr<SkeletonNode> deepTree(Shape shape) {
  auto root = std::make_unique<SkeletonNode>();
  SkeletonNode* last = root.get();
  for (int i = 1; i < kDeep; ++i) {
    auto node = std::make_unique<SkeletonNode>();
    SkeletonNode* next = node.get();
    const bool useLeft = shape == Shape::LeftChain || (shape == Shape::Zigzag && i % 2 == 0);
    (useLeft ? last->left : last->right) = std::move(node);
    // A short side twig on every node of the zigzag, so nodes have two children.
    if (shape == Shape::Zigzag) (useLeft ? last->right : last->left) = std::make_unique<SkeletonNode>();
    last = next;
  }
  return root;
}

class DeepTreeTest : public ::testing::TestWithParam<Shape> {};

TEST_P(DeepTreeTest, DestroysWithoutExhaustingTheStack) {
  std::unique_ptr<SkeletonNode> root = deepTree(GetParam());
  root.reset();
  SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepTreeTest, ::testing::Values(Shape::LeftChain, Shape::RightChain, Shape::Zigzag));

// Pooled and heap nodes mixed as the output step mixes them, deep enough that
// only walks without recursion get through: a pooled tree with subtrees made
// with new (the pool deletes them), and a tree made with new carrying pooled
// twigs, destroyed before the pool. The sanitizer builds see any node freed
// twice or never.
TEST(PooledTree, MixedWithHeapNodesDestroysEveryNodeOnce) {
  NodePool<SkeletonNode> pool;
  {
    SkeletonLink pooledRoot(pool.make());
    auto heapRoot = std::make_unique<SkeletonNode>();
    SkeletonNode* pooledLast = pooledRoot.get();
    SkeletonNode* heapLast = heapRoot.get();
    for (int i = 0; i < kDeep / 4; ++i) {
      pooledLast->right = std::make_unique<SkeletonNode>();
      pooledLast->right->left = std::make_unique<SkeletonNode>();
      pooledLast->left.reset(pool.make());
      pooledLast = pooledLast->left.get();
      heapLast->right.reset(pool.make());
      heapLast->right->left.reset(pool.make());
      heapLast->left = std::make_unique<SkeletonNode>();
      heapLast = heapLast->left.get();
    }
    heapRoot.reset();
    pooledRoot.reset();
  }
  SUCCEED();
}

TEST(TreeEntry, DestroyingTheHeadReleasesALongListWithItsTrees) {
  auto head = std::make_unique<TreeEntry>();
  TreeEntry* last = head.get();
  for (int i = 0; i < kDeep; ++i) {
    last->root = std::make_unique<SkeletonNode>();
    last->root->left = std::make_unique<SkeletonNode>();
    last->next = std::make_unique<TreeEntry>();
    last = last->next.get();
  }
  head.reset();
  SUCCEED();
}

TEST(OutputContext, StartsEmptyWithTheTwigCounterAtZero) {
  const OutputContext context;
  EXPECT_EQ(context.twigCounter, 0);
  for (std::int32_t bound : context.quadrantBounds) EXPECT_EQ(bound, 0);
  EXPECT_EQ(context.numberOfRoots, 0);
  EXPECT_EQ(context.segments, 0);
  EXPECT_EQ(context.assignRangeMap, 0);
  EXPECT_EQ(context.assignThickMap, 0);
  EXPECT_EQ(context.trunkBaseFactor, 0.0);
  EXPECT_EQ(context.referenceLength, 0.0);
  EXPECT_EQ(context.generator, nullptr);
  EXPECT_EQ(context.trees, nullptr);
  EXPECT_EQ(context.roots, nullptr);
  EXPECT_EQ(context.ringDirections, nullptr);
}

}  // namespace
}  // namespace gc::testing
