// Optimisation passes: which nodes are dropped, and what the survivors keep.

#include "output/optimization_pass.h"

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/random_source.h"
#include "output/output_fixtures.h"

namespace gc::testing {
namespace {

// Positions along the left chain from node on; right branches are not entered.
std::vector<Vec3> positions(const SkeletonNode* node) {
  std::vector<Vec3> out;
  for (const SkeletonNode* n : leftWalk(node)) out.push_back(n->position);
  return out;
}

// Adds up the segments of the left chain, the first node's own included. A merge moves length
// between nodes without losing any, so this sum should not change.
Vec3 segmentSum(const SkeletonNode* node) {
  Vec3 sum;
  for (const SkeletonNode* n : leftWalk(node)) sum += n->segment;
  return sum;
}

// Five points on one line, one unit apart: the angle between neighbouring segments is 0, so only
// the walk's own rules decide which nodes stay.
const Vec3 kRoot{0.0, 0.0, 0.0}, kA{0.0, 1.0, 0.0}, kB{0.0, 2.0, 0.0}, kC{0.0, 3.0, 0.0}, kD{0.0, 4.0, 0.0};

// Here left means the positions left over after the passes, not the left link.
struct PassCase {
  int passes;
  std::vector<Vec3> left;
};

class StraightChainPassTest : public ::testing::TestWithParam<PassCase> {};

// In the first pass the root takes in kA, then the walk moves on to kB, which takes in kC; kD is
// the tip and stays. The second pass merges kB into the root, and a third finds nothing to drop.
// The sum is 5 because the root starts with a segment of 1 ahead of the four unit steps.
TEST_P(StraightChainPassTest, DropsEveryOtherNodePerPass) {
  OutputContext context;
  context.trees = std::make_unique<TreeEntry>();
  context.trees->root = makeChain({kRoot, kA, kB, kC, kD}, {0.0, 1.0, 0.0});
  for (int i = 0; i < GetParam().passes; ++i) optimizePass(context, 0.1);
  const SkeletonNode* root = context.trees->root.get();
  EXPECT_EQ(positions(root), GetParam().left);
  // Survivors keep their positions and the chain's segments keep their sum.
  EXPECT_EQ(segmentSum(root), (Vec3{0.0, 5.0, 0.0}));
}

INSTANTIATE_TEST_SUITE_P(Passes, StraightChainPassTest,
                         ::testing::Values(PassCase{0, {kRoot, kA, kB, kC, kD}}, PassCase{1, {kRoot, kB, kD}},
                                           PassCase{2, {kRoot, kD}}, PassCase{3, {kRoot, kD}}));

// The dropped node's segment goes to its parent: the root's 1 and kA's 1 make 2, while kB keeps
// its 1. After a merge a segment is therefore no longer the vector from the parent's position.
TEST(OptimizationPass, MergedNodeCarriesTheSumOfBothSegments) {
  auto root = makeChain({kRoot, kA, kB}, {0.0, 1.0, 0.0});
  optimizeSubtree(root.get(), 0.1);
  ASSERT_EQ(positions(root.get()), (std::vector<Vec3>{kRoot, kB}));
  EXPECT_EQ(root->segment, (Vec3{0.0, 2.0, 0.0}));
  EXPECT_EQ(root->left->segment, (Vec3{0.0, 1.0, 0.0}));
}

// Both chains are straight, so the angle alone would allow the merge. kA stays in the first
// because dropping it would lose its right branch, and in the second because it has no left child.
TEST(OptimizationPass, NeverDropsASideBranchHostOrATip) {
  auto root = makeChain({kRoot, kA, kB}, {0.0, 1.0, 0.0});
  root->left->right = makeChain({{1.0, 1.0, 0.0}, {2.0, 1.0, 0.0}}, {1.0, 0.0, 0.0});
  optimizeSubtree(root.get(), 0.1);
  EXPECT_EQ(positions(root.get()), (std::vector<Vec3>{kRoot, kA, kB}));

  auto pair = makeChain({kRoot, kA}, {0.0, 1.0, 0.0});
  optimizeSubtree(pair.get(), 0.1);
  EXPECT_EQ(positions(pair.get()), (std::vector<Vec3>{kRoot, kA}));
}

// The angle tested lies between the root's segment, (0, 1, 0), and the middle node's, which equals
// second because the root is at the origin.
struct AngleCase {
  const char* name;
  Vec3 second;  // the middle node's position; the chain runs (0,0,0), second, then second + (0, 1, 0)
  double minAngle;
  bool dropped;
};

class MergeAngleTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(MergeAngleTest, DropsTheMiddleNodeOnlyWithinTheAngle) {
  const Vec3 second = GetParam().second;
  auto root = makeChain({kRoot, second, second + Vec3{0.0, 1.0, 0.0}}, {0.0, 1.0, 0.0});
  optimizeSubtree(root.get(), GetParam().minAngle);
  EXPECT_EQ(leftWalk(root.get()).size(), GetParam().dropped ? 2u : 3u);
}

// The limit is in radians and inclusive: parallel segments merge even at 0, while a bend of about
// 0.00005 does not. Against a limit of 0.1, an offset of 0.05 over 1 gives about 0.05 and merges;
// 0.2 over 1 gives about 0.197 and does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeAngleTest,
    ::testing::Values(AngleCase{"ParallelAtZero", {0.0, 2.0, 0.0}, 0.0, true},
                      AngleCase{"SlightlyBentAtZero", {1e-4, 2.0, 0.0}, 0.0, false},
                      AngleCase{"BentWithinTheAngle", {0.05, 1.0, 0.0}, 0.1, true},
                      AngleCase{"BentPastTheAngle", {0.2, 1.0, 0.0}, 0.1, false},
                      // A zero-length segment has angle 0 to any other.
                      AngleCase{"ZeroLengthSegment", {0.0, 0.0, 0.0}, 0.0, true}),
    [](const ::testing::TestParamInfo<AngleCase>& param) { return param.param.name; });

TEST(OptimizationPass, ThinsSideBranchesButNotBelowATip) {
  // The root's right branch is thinned; the tip's right branch is left alone
  // because the walk stops at a node without a left child.
  auto root = makeChain({kRoot, kA, kB}, {0.0, 1.0, 0.0});
  // A right branch on the root does not protect kA: what counts is whether the node to be dropped
  // has one itself.
  root->right = makeChain({{1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {3.0, 0.0, 0.0}}, {1.0, 0.0, 0.0});
  // This raw pointer stays valid across the pass because a tip is not dropped.
  SkeletonNode* tip = root->left->left.get();
  tip->right = makeChain({{0.0, 5.0, 0.0}, {0.0, 6.0, 0.0}, {0.0, 7.0, 0.0}}, {0.0, 1.0, 0.0});
  optimizeSubtree(root.get(), 0.1);
  EXPECT_EQ(leftWalk(root->right.get()).size(), 2u);
  EXPECT_EQ(leftWalk(tip->right.get()).size(), 3u);
}

// Both trees lose their middle node, so the pass has to follow next beyond the first entry.
TEST(OptimizationPass, ThinsEveryTreeOfTheList) {
  OutputContext context;
  context.trees = std::make_unique<TreeEntry>();
  context.trees->root = makeChain({kRoot, kA, kB}, {0.0, 1.0, 0.0});
  context.trees->next = std::make_unique<TreeEntry>();
  context.trees->next->root = makeChain({kRoot, kA, kB}, {0.0, 1.0, 0.0});
  optimizePass(context, 0.1);
  EXPECT_EQ(leftWalk(context.trees->root.get()).size(), 2u);
  EXPECT_EQ(leftWalk(context.trees->next->root.get()).size(), 2u);
}

// A bent pair kept by one pass turns straight when the child's own merge
// changes its segment: the next pass must test the pair again.
TEST(OptimizeTrees, RetestsAPairOnceTheChildHasMerged) {
  // The root's segment and p1's are about 0.119 apart, over the limit of 0.1, so the first pass
  // keeps p1. In the same pass p1 takes in p2, about 0.079 away, and its segment becomes (0.16, 2,
  // 0). That is about 0.080 from the root's, so the second pass drops p1. The sharp turn at p3
  // stops further merges.
  const Vec3 p0{0.0, 0.0, 0.0}, p1{0.12, 1.0, 0.0}, p2{0.16, 2.0, 0.0}, p3{1.16, 2.2, 0.0}, p4{1.16, 3.2, 0.0};
  OutputContext context;
  context.trees = std::make_unique<TreeEntry>();
  context.trees->root = makeChain({p0, p1, p2, p3, p4}, {0.0, 1.0, 0.0});
  EXPECT_EQ(optimizeTrees(context, 0.1, 3), 2);
  EXPECT_EQ(positions(context.trees->root.get()), (std::vector<Vec3>{p0, p3, p4}));
}

// A seeded tree of wandering chains with side chains on some nodes; turns
// near the angle limit make merges that change what later passes see.
std::unique_ptr<SkeletonNode> wanderingTree(RandomSource& random, int depth) {
  std::vector<Vec3> positions{{0.0, 0.0, 0.0}};
  Vec3 step{0.0, 1.0, 0.0};
  for (int i = 0; i < 12; ++i) {
    // The braces fix the order of the draws, x before z, so a seed gives the same tree each time.
    // Offsets of up to 0.12 on two axes put the turns on both sides of the 0.1 limit.
    step = normalized(step + Vec3{random.realBetween(-0.12, 0.12), 0.0, random.realBetween(-0.12, 0.12)});
    positions.push_back(positions.back() + step * random.realBetween(0.5, 1.5));
  }
  auto root = makeChain(positions, {0.0, 1.0, 0.0});
  if (depth > 0) {
    for (SkeletonNode* node : leftWalk(root.get())) {
      // A side chain needs two true draws in a row. It starts at the origin again, not at its
      // host's position, which does not matter here because merging compares segments. The falling
      // depth ends the recursion.
      if (random.coin() && random.coin()) node->right = wanderingTree(random, depth - 1);
    }
  }
  return root;
}

// Every node in pre-order: its position, segment and which links it has.
void describe(const SkeletonNode* node, std::vector<double>& out) {
  if (node == nullptr) return;
  // The two link flags record the shape, so trees with equal numbers but different branching do
  // not compare equal.
  out.insert(out.end(), {node->position.x, node->position.y, node->position.z, node->segment.x, node->segment.y,
                         node->segment.z, node->left ? 1.0 : 0.0, node->right ? 1.0 : 0.0});
  describe(node->left.get(), out);
  describe(node->right.get(), out);
}

TEST(OptimizeTrees, EndsAsThatManySinglePassesEnd) {
  for (int passes : {1, 2, 3, 8}) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << passes << " passes, seed " << seed);
      OutputContext together, single;
      // A generator of its own, started from the same seed, gives each context identical trees.
      for (OutputContext* context : {&together, &single}) {
        RandomSource random(seed);
        context->trees = std::make_unique<TreeEntry>();
        context->trees->root = wanderingTree(random, 2);
        context->trees->next = std::make_unique<TreeEntry>();
        context->trees->next->root = wanderingTree(random, 1);
      }
      int droppedSingly = 0;
      for (int pass = 0; pass < passes; ++pass) {
        const int dropped = optimizePass(single, 0.1);
        // A pass that drops nothing leaves the trees as they were, so further passes would drop
        // nothing either.
        if (dropped == 0) break;
        droppedSingly += dropped;
      }
      // The return value is the total dropped over all passes and both trees, not the number of
      // passes run.
      EXPECT_EQ(optimizeTrees(together, 0.1, passes), droppedSingly);
      for (const TreeEntry *a = together.trees.get(), *b = single.trees.get(); a != nullptr;
           a = a->next.get(), b = b->next.get()) {
        std::vector<double> got, expected;
        describe(a->root.get(), got);
        describe(b->root.get(), expected);
        // Has to hold before the memcmp, which reads got.size() values from both vectors.
        ASSERT_EQ(got.size(), expected.size());
        // Compares bits, not values: segments must be summed in the same order, since a different
        // rounding in the last place or a zero of the other sign would fail.
        EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)), 0);
      }
    }
  }
}

}  // namespace
}  // namespace gc::testing
