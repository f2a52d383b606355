// The skeleton writer: points depth-first, one parent-first two-point
// polygon per link after both subtrees below the link's child.

#include "output/skeleton_writer.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "output/output_settings.h"

#include "host/mesh_edit.h"
#include "output/output_fixtures.h"
#include "output/tree_build.h"
#include "support/fake_mesh.h"

namespace gc::testing {
namespace {

using Links = std::vector<std::vector<int>>;

// Trees go into context, write() runs the writer over them into the fake mesh, and links() and
// point() read back what arrived. The numbers in the expected links are point indices, which keep
// counting up from one tree to the next.
class SkeletonWriterTest : public ::testing::Test {
 protected:
  void addTree(std::unique_ptr<SkeletonNode> root) {
    // slot points at the owning pointer itself, so an empty list and the end of a longer one are
    // handled alike, and trees stay in the order they were added.
    std::unique_ptr<TreeEntry>* slot = &context.trees;
    while (*slot) slot = &(*slot)->next;
    *slot = std::make_unique<TreeEntry>();
    (*slot)->root = std::move(root);
  }

  void write() {
    host::MeshEdit mesh(foreground.op());
    writeSkeleton(context, mesh);
  }

  Links links() const {
    Links out;
    for (const auto& p : foreground.polygons) {
      // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so does
      // not compile in a function that returns one.
      EXPECT_EQ(p.type, GC_TYPE_FACE);
      EXPECT_FALSE(p.hasSurface);
      out.push_back(p.points);
    }
    return out;
  }

  Vec3 point(std::size_t i) const {
    // at() throws on a missing index, so a short output fails the test instead of reading past the
    // vector.
    const auto& p = foreground.points.at(i);
    return {p[0], p[1], p[2]};
  }

  OutputContext context;
  FakeMesh foreground;
};

TEST_F(SkeletonWriterTest, ChainGivesOnePointPerNodeAndLinksFromTheTipBack) {
  const std::vector<Vec3> positions{{0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.5, 2.0, 0.0}, {1.0, 2.5, 0.25}};
  addTree(makeChain(positions, {0.0, 1.0, 0.0}));
  write();
  ASSERT_EQ(foreground.points.size(), 4u);
  for (std::size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(point(i), positions[i]);
  // Points 0 to 3 are numbered on the way down; a link waits for all that lies below its child, so
  // {2, 3} comes first and {0, 1} last.
  EXPECT_EQ(links(), (Links{{2, 3}, {1, 2}, {0, 1}}));
}

TEST_F(SkeletonWriterTest, SideBranchesFollowTheLeftSubtree) {
  // root → a → b on the left; a → s1 → s2 on a's right; root → x on its right.
  auto root = makeChain({{0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 2.0, 0.0}}, {0.0, 1.0, 0.0});
  root->left->right = makeChain({{1.0, 1.0, 0.0}, {2.0, 1.0, 0.0}}, {1.0, 0.0, 0.0});
  root->right = makeChain({{-1.0, 0.5, 0.0}}, {-1.0, 0.5, 0.0});
  addTree(std::move(root));
  write();
  const std::vector<Vec3> expected{{0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 2.0, 0.0},
                                   {1.0, 1.0, 0.0}, {2.0, 1.0, 0.0}, {-1.0, 0.5, 0.0}};
  ASSERT_EQ(foreground.points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(point(i), expected[i]) << i;
  // The numbers are root 0, a 1, b 2, s1 3, s2 4, x 5. {0, 1} waits for {1, 3} because s1 hangs
  // below a, and {0, 5} follows the whole left side.
  EXPECT_EQ(links(), (Links{{1, 2}, {3, 4}, {1, 3}, {0, 1}, {0, 5}}));
}

TEST_F(SkeletonWriterTest, TreesAreWrittenInListOrderLowestFirst) {
  ToolInstance instance = kDefaultToolInstance;
  instance.optimizationPasses = 0;
  RandomSource generator(3u);
  const GrownBranches branches = makeBranches({{{{{0.0, 5.0, 0.0}}, {{0.0, 4.0, 0.0}}}},
                                               {{{{3.0, 2.0, 0.0}}, {{3.0, 1.0, 0.0}}, {{3.0, 0.0, 0.0}}}}});
  // Paths run from tip to base, so the bases lie at heights 4 and 0. The second record is
  // therefore listed first and takes points 0 to 2, the first one 3 and 4.
  buildTrees(context, branches, outputSettings(instance), generator);
  write();
  ASSERT_EQ(foreground.points.size(), 5u);
  EXPECT_EQ(point(0), (Vec3{3.0, 0.0, 0.0}));
  EXPECT_EQ(point(3), (Vec3{0.0, 4.0, 0.0}));
  EXPECT_EQ(links(), (Links{{1, 2}, {0, 1}, {3, 4}}));
}

TEST_F(SkeletonWriterTest, NoTreesWriteNothing) {
  write();
  EXPECT_TRUE(foreground.points.empty());
  EXPECT_TRUE(foreground.polygons.empty());
}

TEST_F(SkeletonWriterTest, VeryLongChainIsWrittenWithoutDeepRecursion) {
  // A writer that called itself once per node would need 300,000 nested frames here.
  constexpr int kNodes = 300'000;
  std::vector<Vec3> positions;
  for (int i = 0; i < kNodes; ++i) positions.push_back({0.0, static_cast<double>(i), 0.0});
  addTree(makeChain(positions, {0.0, 1.0, 0.0}));
  write();
  EXPECT_EQ(foreground.points.size(), static_cast<std::size_t>(kNodes));
  ASSERT_EQ(foreground.polygons.size(), static_cast<std::size_t>(kNodes - 1));
  EXPECT_EQ(foreground.polygons.front().points, (std::vector<int>{kNodes - 2, kNodes - 1}));
  EXPECT_EQ(foreground.polygons.back().points, (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace gc::testing
