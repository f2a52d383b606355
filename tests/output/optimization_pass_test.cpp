// Optimisation passes: which nodes are dropped, and what the survivors keep.

#include "output/optimization_pass.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "output/output_fixtures.h"

namespace gc::testing {
namespace {

std::vector<Vec3> positions(const SkeletonNode* node) {
  std::vector<Vec3> out;
  for (const SkeletonNode* n : leftWalk(node)) out.push_back(n->position);
  return out;
}

Vec3 segmentSum(const SkeletonNode* node) {
  Vec3 sum;
  for (const SkeletonNode* n : leftWalk(node)) sum += n->segment;
  return sum;
}

const Vec3 kRoot{0.0, 0.0, 0.0}, kA{0.0, 1.0, 0.0}, kB{0.0, 2.0, 0.0}, kC{0.0, 3.0, 0.0}, kD{0.0, 4.0, 0.0};

struct PassCase {
  int passes;
  std::vector<Vec3> left;
};

class StraightChainPassTest : public ::testing::TestWithParam<PassCase> {};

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

TEST(OptimizationPass, MergedNodeCarriesTheSumOfBothSegments) {
  auto root = makeChain({kRoot, kA, kB}, {0.0, 1.0, 0.0});
  optimizeSubtree(root.get(), 0.1);
  ASSERT_EQ(positions(root.get()), (std::vector<Vec3>{kRoot, kB}));
  EXPECT_EQ(root->segment, (Vec3{0.0, 2.0, 0.0}));
  EXPECT_EQ(root->left->segment, (Vec3{0.0, 1.0, 0.0}));
}

TEST(OptimizationPass, NeverDropsASideBranchHostOrATip) {
  auto root = makeChain({kRoot, kA, kB}, {0.0, 1.0, 0.0});
  root->left->right = makeChain({{1.0, 1.0, 0.0}, {2.0, 1.0, 0.0}}, {1.0, 0.0, 0.0});
  optimizeSubtree(root.get(), 0.1);
  EXPECT_EQ(positions(root.get()), (std::vector<Vec3>{kRoot, kA, kB}));

  auto pair = makeChain({kRoot, kA}, {0.0, 1.0, 0.0});
  optimizeSubtree(pair.get(), 0.1);
  EXPECT_EQ(positions(pair.get()), (std::vector<Vec3>{kRoot, kA}));
}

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
  root->right = makeChain({{1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {3.0, 0.0, 0.0}}, {1.0, 0.0, 0.0});
  SkeletonNode* tip = root->left->left.get();
  tip->right = makeChain({{0.0, 5.0, 0.0}, {0.0, 6.0, 0.0}, {0.0, 7.0, 0.0}}, {0.0, 1.0, 0.0});
  optimizeSubtree(root.get(), 0.1);
  EXPECT_EQ(leftWalk(root->right.get()).size(), 2u);
  EXPECT_EQ(leftWalk(tip->right.get()).size(), 3u);
}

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

}  // namespace
}  // namespace gc::testing
