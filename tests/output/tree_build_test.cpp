// Trees from hand-made branch records: chains, side branches, trunk marks,
// list order and the parameters copied into the context.

#include "output/tree_build.h"

#include <vector>

#include <gtest/gtest.h>

#include "output/output_settings.h"

#include "output/output_fixtures.h"
#include "output/twig_generation.h"

namespace gc::testing {
namespace {

// Each test describes branch records by hand, turns them into trees in context and inspects the
// nodes through roots() and leftWalk(). Paths are given from tip to base, while the trees run from
// base to tip, so indices into a path and into its chain count in opposite directions.
class TreeBuildTest : public ::testing::Test {
 protected:
  // Without twigs and optimisation passes a chain has one node per path node, which the index
  // arithmetic in the tests relies on.
  TreeBuildTest() {
    instance.twigType = kTwigOff;
    instance.optimizationPasses = 0;
  }

  // May be called repeatedly in one test: context is reused, and its tree list is replaced by the
  // new one.
  void build(const std::vector<RecordFixture>& fixtures) {
    branches = makeBranches(fixtures);
    buildTrees(context, branches, outputSettings(instance), generator);
  }

  // The pointers are borrowed from context and dangle once another build replaces the list.
  std::vector<const SkeletonNode*> roots() const {
    std::vector<const SkeletonNode*> out;
    for (const TreeEntry* e = context.trees.get(); e != nullptr; e = e->next.get()) out.push_back(e->root.get());
    return out;
  }

  ToolInstance instance = kDefaultToolInstance;
  // Declared before context, which keeps a pointer to it, so that it is destroyed after context.
  RandomSource generator{1u};
  GrownBranches branches;
  OutputContext context;
};

TEST_F(TreeBuildTest, StraightTrunkIsOneTreeFromBaseToTip) {
  const std::vector<NodeFixture> path = verticalPath(0.5, 4.0, 0.0, 5);
  // The path steps down by 1 per node, so the base's own direction is (0, -1, 0) and the root's
  // segment has length 1. The length 2 of the vector given here does not show up in a path of
  // several nodes; the single-node test covers the case where it does.
  build({{path, true, {0.0, -2.0, 0.0}}});

  ASSERT_EQ(roots().size(), 1u);
  const auto chain = leftWalk(roots()[0]);
  ASSERT_EQ(chain.size(), 5u);
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const NodeFixture& source = path[path.size() - 1 - k];
    SCOPED_TRACE(k);
    EXPECT_EQ(chain[k]->position, source.position);
    EXPECT_EQ(chain[k]->thickness, source.thickness);
    EXPECT_EQ(chain[k]->stepIndex, source.stepIndex);
    EXPECT_EQ(chain[k]->isTrunk, 1);
    EXPECT_EQ(chain[k]->isTwig, 0);
    EXPECT_EQ(chain[k]->right, nullptr);
  }
  // The root's segment is its path node's direction negated; every other
  // node's points from its parent to it.
  EXPECT_EQ(chain[0]->segment, (Vec3{-0.0, 1.0, -0.0}));
  for (std::size_t k = 1; k < chain.size(); ++k) {
    EXPECT_EQ(chain[k]->segment, chain[k]->position - chain[k - 1]->position);
  }
}

TEST_F(TreeBuildTest, SideBranchesHangOnRightAtAnyDepthAndKeepTheTrunkMarkOff) {
  // Record 1 ends on node 2 of the trunk, record 2 on record 1's tip (the
  // first node of its path), record 3 on record 2's middle node.
  std::vector<NodeFixture> trunk = verticalPath(0.0, 4.0, 0.0, 5);
  // The trunk's heights are 4, 3, 2, 1, 0, so index 2 is the middle one from either end and
  // becomes chain[2]. The mark is the index of the joining record in the list passed to build().
  trunk[2].sideBranch = 1;
  RecordFixture side{{{{1.0, 3.0, 0.0}, 0, 0.1, 2}, {{0.5, 2.5, 0.0}}, {{0.0, 2.0, 0.0}}}, false};
  RecordFixture second{{{{2.0, 4.0, 0.0}}, {{1.5, 3.5, 0.0}, 0, 0.0, 3}, {{1.0, 3.0, 0.0}}}, false};
  RecordFixture third{{{{2.0, 5.0, 0.0}}, {{1.5, 3.5, 0.0}}}, false};
  build({{trunk}, side, second, third});

  // Records 1 to 3 are not free-standing, so they are reached through their parents and add no
  // list entries.
  ASSERT_EQ(roots().size(), 1u);
  const auto chain = leftWalk(roots()[0]);
  ASSERT_EQ(chain.size(), 5u);
  ASSERT_NE(chain[2]->right, nullptr);

  const auto sideChain = leftWalk(chain[2]->right.get());
  ASSERT_EQ(sideChain.size(), 3u);
  // A side branch starts with a node of its own at the joint, repeating the position of the trunk
  // node it hangs on.
  EXPECT_EQ(sideChain[0]->position, (Vec3{0.0, 2.0, 0.0}));
  EXPECT_EQ(sideChain[2]->position, (Vec3{1.0, 3.0, 0.0}));
  // The base node of a side branch takes its path node's direction negated.
  EXPECT_EQ(sideChain[0]->segment, (Vec3{0.5, 0.5, -0.0}));

  ASSERT_NE(sideChain[2]->right, nullptr) << "a branch joined at a path's tip hangs on the tip node";
  const auto secondChain = leftWalk(sideChain[2]->right.get());
  ASSERT_EQ(secondChain.size(), 3u);
  ASSERT_NE(secondChain[1]->right, nullptr);
  EXPECT_EQ(leftWalk(secondChain[1]->right.get()).size(), 2u);

  // The mark belongs to the record and is not inherited: these nodes stay unmarked although they
  // hang on a marked trunk.
  for (const auto* branch : {&sideChain, &secondChain}) {
    for (const SkeletonNode* node : *branch) EXPECT_EQ(node->isTrunk, 0);
  }
}

TEST_F(TreeBuildTest, OnlyTheFirstTrunksRecordsAreMarked) {
  instance.trunks = 2;
  // Record 1 is not free-standing, so only records 0 and 2 make trees; record
  // 2 lies past the first two records and stays unmarked.
  build({{verticalPath(0.0, 3.0, 0.0, 3)}, {verticalPath(1.0, 3.0, 0.0, 3), false}, {verticalPath(2.0, 3.0, 0.5, 3)}});

  const auto list = roots();
  ASSERT_EQ(list.size(), 2u);
  // The bases at 0.0 and 0.5 fix the order; with equal heights record 2 would be listed first.
  EXPECT_EQ(list[0]->position.x, 0.0);
  EXPECT_EQ(list[1]->position.x, 2.0);
  for (const SkeletonNode* node : leftWalk(list[0])) EXPECT_EQ(node->isTrunk, 1);
  for (const SkeletonNode* node : leftWalk(list[1])) EXPECT_EQ(node->isTrunk, 0);
}

// Since the x position of a root is its record index, listedX reads as a permutation: heights 1,
// 3, 2 list records 0, 2, 1.
struct OrderCase {
  const char* name;
  std::vector<double> baseHeights;  // of records 0, 1, 2, …
  std::vector<double> listedX;      // x of each listed root (the record index)
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from TreeBuildTest.
class TreeOrderTest : public TreeBuildTest, public ::testing::WithParamInterface<OrderCase> {};

// The order is that of inserting each record before the first root that is not lower. For heights
// 2, 1, 2, 3 the list grows as 0, then 1 0, then 1 2 0, then 1 2 0 3.
TEST_P(TreeOrderTest, ListIsAscendingByRootHeightLaterFirstOnTies) {
  std::vector<RecordFixture> fixtures;
  for (std::size_t i = 0; i < GetParam().baseHeights.size(); ++i) {
    const double base = GetParam().baseHeights[i];
    fixtures.push_back({verticalPath(static_cast<double>(i), base + 2.0, base, 3)});
  }
  build(fixtures);
  std::vector<double> listed;
  for (const SkeletonNode* root : roots()) listed.push_back(root->position.x);
  EXPECT_EQ(listed, GetParam().listedX);
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeOrderTest,
                         ::testing::Values(OrderCase{"Ascending", {1.0, 3.0, 2.0}, {0.0, 2.0, 1.0}},
                                           OrderCase{"EqualHeights", {0.0, 0.0}, {1.0, 0.0}},
                                           OrderCase{"TieAmongOthers", {2.0, 1.0, 2.0, 3.0}, {1.0, 2.0, 0.0, 3.0}}),
                         [](const ::testing::TestParamInfo<OrderCase>& param) { return param.param.name; });

// The base is also the tip, so there is no neighbouring node to take a direction from. The root's
// segment is then the record's own vector negated: (0, -0.5, 0.25) gives (-0, 0.5, -0.25).
TEST_F(TreeBuildTest, SingleNodePathMakesAOneNodeTree) {
  build({{{{{0.0, 1.0, 0.0}, 0, 0.02}}, true, {0.0, -0.5, 0.25}}});
  ASSERT_EQ(roots().size(), 1u);
  const SkeletonNode* root = roots()[0];
  EXPECT_EQ(root->left, nullptr);
  EXPECT_EQ(root->segment, (Vec3{-0.0, 0.5, -0.25}));
  EXPECT_EQ(root->thickness, 0.02);
}

// An empty path has no base node to become a root; the record is passed over and the one after it
// is still built.
TEST_F(TreeBuildTest, RecordWithoutPathMakesNoTree) {
  build({{{}}, {verticalPath(0.0, 2.0, 0.0, 3)}});
  EXPECT_EQ(roots().size(), 1u);
}

TEST_F(TreeBuildTest, VisitsOnlyTheRecordsOfTheLastGrowth) {
  branches = makeBranches({{verticalPath(0.0, 2.0, 0.0, 3)}, {verticalPath(1.0, 2.0, 0.0, 3)}});
  // Two records exist but count says one, so count and not the container's size must bound the
  // loop. buildTrees is called directly because build() would make the records anew and undo this.
  branches.count = 1;
  buildTrees(context, branches, outputSettings(instance), generator);
  EXPECT_EQ(roots().size(), 1u);
}

TEST_F(TreeBuildTest, CopiesParametersResetsTheCounterAndReplacesTheList) {
  instance.segments = 12;
  instance.branchThickness = 0.04;
  instance.trunkThickness = 0.06;
  instance.assignRangeWeightMap = 0;
  instance.assignThickWeightMap = 1;
  instance.rootSegmentFactor = 0.7;
  instance.rootsGravity = 0.3;
  instance.rootsCrookedness = 0.45;
  instance.tipsThickness = 0.008;
  instance.numberOfRoots = 6;
  // Two trees first, so that appending instead of replacing would leave three roots after the
  // second build.
  build({{verticalPath(0.0, 2.0, 0.0, 3)}, {verticalPath(1.0, 2.0, 0.0, 3)}});
  // Set by hand so that the zero checked below can come only from the second build.
  context.twigCounter = 9;
  build({{verticalPath(5.0, 2.0, 0.0, 3)}});

  EXPECT_EQ(context.twigCounter, 0);
  EXPECT_EQ(context.segments, 12);
  EXPECT_EQ(context.branchThickness, 0.04);
  EXPECT_EQ(context.trunkThickness, 0.06);
  EXPECT_EQ(context.assignRangeMap, 0);
  EXPECT_EQ(context.assignThickMap, 1);
  EXPECT_EQ(context.rootSegmentFactor, 0.7);
  EXPECT_EQ(context.rootsGravity, 0.3);
  EXPECT_EQ(context.rootsCrookedness, 0.45);
  EXPECT_EQ(context.tipsThickness, 0.008);
  EXPECT_EQ(context.numberOfRoots, 6);
  EXPECT_EQ(context.generator, &generator);
  ASSERT_EQ(roots().size(), 1u);
  EXPECT_EQ(roots()[0]->position.x, 5.0);
}

// With no records the parameters are not copied either: segments stays 0 although 12 was asked
// for, and generator stays null. Code that uses the context after such a build must cope with
// both.
TEST_F(TreeBuildTest, WithoutRecordsTheContextKeepsItsEmptyValues) {
  instance.segments = 12;
  buildTrees(context, GrownBranches{}, outputSettings(instance), generator);
  EXPECT_EQ(context.segments, 0);
  EXPECT_EQ(context.generator, nullptr);
  EXPECT_EQ(context.trees, nullptr);
}

TEST_F(TreeBuildTest, RunsTheOptimisationPassesAfterBuilding) {
  const std::vector<NodeFixture> path = verticalPath(0.0, 4.0, 0.0, 5);
  // The counts do not carry over between rounds, as each starts again from the five-node path: one
  // pass leaves 3 nodes, and a second takes those 3 to 2.
  for (const auto& [passes, nodes] : {std::pair{0, 5u}, std::pair{1, 3u}, std::pair{2, 2u}}) {
    instance.optimizationPasses = passes;
    build({{path}});
    EXPECT_EQ(leftWalk(roots()[0]).size(), nodes) << passes << " passes";
  }
}

}  // namespace
}  // namespace gc::testing
