// The reference length: which segments count toward a root-to-tip length.

#include "output/reference_length.h"

#include <memory>

#include <gtest/gtest.h>

#include "output/output_fixtures.h"

namespace gc::testing {
namespace {

// A chain whose nodes after the first have the given segment lengths along +y;
// the first node's segment is long, to show that it never counts.
std::unique_ptr<SkeletonNode> chainOfLengths(Vec3 base, const std::vector<double>& lengths) {
  std::vector<Vec3> positions{base};
  for (double l : lengths) positions.push_back(positions.back() + Vec3{0.0, l, 0.0});
  return makeChain(positions, {0.0, 100.0, 0.0});
}

void addTree(OutputContext& context, std::unique_ptr<SkeletonNode> root) {
  auto entry = std::make_unique<TreeEntry>();
  entry->root = std::move(root);
  entry->next = std::move(context.trees);
  context.trees = std::move(entry);
}

TEST(ReferenceLength, IsNineTenthsOfTheLongestChainAfterTheRoot) {
  OutputContext context;
  addTree(context, chainOfLengths({}, {1.0, 2.0, 3.0}));
  EXPECT_DOUBLE_EQ(computeReferenceLength(context), 5.4);
  // The longest chain of all trees wins.
  addTree(context, chainOfLengths({5.0, 0.0, 0.0}, {2.0, 2.0}));
  EXPECT_DOUBLE_EQ(computeReferenceLength(context), 5.4);
  addTree(context, chainOfLengths({9.0, 0.0, 0.0}, {4.0, 4.0}));
  EXPECT_DOUBLE_EQ(computeReferenceLength(context), 7.2);
}

TEST(ReferenceLength, SideBranchContinuesItsHostWithoutItsOwnFirstSegment) {
  // root → a (1) → b (2); on a's right a side branch whose base segment (100)
  // does not count and whose next node adds 4: 1 + 4 beats 1 + 2.
  OutputContext context;
  auto root = chainOfLengths({}, {1.0, 2.0});
  root->left->right = chainOfLengths({0.0, 1.0, 0.0}, {4.0});
  addTree(context, std::move(root));
  EXPECT_DOUBLE_EQ(computeReferenceLength(context), 4.5);
}

TEST(ReferenceLength, RootsOwnRightChildCountsItsSegment) {
  OutputContext context;
  auto root = chainOfLengths({}, {1.0});
  root->right = makeChain({{0.0, 7.0, 0.0}, {0.0, 8.0, 0.0}}, {0.0, 7.0, 0.0});
  addTree(context, std::move(root));
  EXPECT_DOUBLE_EQ(computeReferenceLength(context), 7.2);
}

TEST(ReferenceLength, EmptyListGivesZero) {
  const OutputContext context;
  EXPECT_EQ(computeReferenceLength(context), 0.0);
  EXPECT_EQ(longestPath(nullptr, 2.5), 2.5);
}

}  // namespace
}  // namespace gc::testing
