// Pipe-model radii: carried thickness reaches the host, nothing grows toward
// a tip, and each tree's foot keeps its grown radius.

#include "output/tube_radius.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "output/tube_fixtures.h"

namespace gc::testing {
namespace {

class TubeRadiusTest : public ::testing::Test {
 protected:
  TubeRadiusTest() {
    settings.trunkThickness = 0.03;
    settings.branchThickness = 0.02;
    settings.tipsThickness = 0.005;
  }
  TubeSettings settings;
};

TEST_F(TubeRadiusTest, GrownRadiusScalesByTheChainsKind) {
  SkeletonNode trunk, branch;
  trunk.isTrunk = 1;
  trunk.thickness = branch.thickness = 2.0;
  EXPECT_EQ(grownRadius(settings, trunk), 2.0 * 0.03 + 0.005);
  EXPECT_EQ(grownRadius(settings, branch), 2.0 * 0.02 + 0.005);
}

TEST_F(TubeRadiusTest, AForkCarriesTheThicknessOfBothItsChains) {
  // A thin root chain whose middle node carries a branch thicker than
  // itself, and a tip thicker than the node before it.
  auto root = chainOf({{{0, 0, 0}, 0.5}, {{0, 1, 0}, 0.5}, {{0, 2, 0}, 0.0}, {{0, 3, 0}, 1.0}}, Vec3{0, 1, 0});
  SkeletonNode* fork = root->left.get();
  fork->right = chainOf({{{0, 1, 0}, 3.0}, {{1, 1, 0}, 2.0}}, Vec3{1, 0, 0});
  const TubeRadii radii = pipeRadii(settings, *root);

  const SkeletonNode* tip = fork->left->left.get();
  const double tipRadius = 1.0 * 0.02 + 0.005;
  const double side = radii.at(fork->right.get());
  // Before the map onto the foot, the fork holds sqrt(left² + right²); the
  // map keeps the order of every pair.
  EXPECT_GE(radii.at(fork->left.get()), radii.at(tip));  // no club tip
  EXPECT_GE(radii.at(fork), radii.at(fork->left.get()));
  EXPECT_GE(radii.at(fork), side);
  EXPECT_GE(radii.at(root.get()), radii.at(fork));
  // The foot keeps its grown radius exactly; the tips stay at or above tipsThickness.
  EXPECT_EQ(radii.at(root.get()), grownRadius(settings, *root));
  EXPECT_GE(radii.at(tip), settings.tipsThickness);
  // The map is affine about tipsThickness: the ratio of excesses is kept.
  const double rawSide = 3.0 * 0.02 + 0.005;
  const double rawFork = std::sqrt(tipRadius * tipRadius + rawSide * rawSide);
  EXPECT_NEAR((radii.at(fork) - 0.005) / (side - 0.005), (rawFork - 0.005) / (rawSide - 0.005), 1e-12);
}

TEST_F(TubeRadiusTest, AFootThickerThanItsLoadKeepsEveryGrownRadius) {
  auto root = chainOf({{{0, 0, 0}, 10.0}, {{0, 1, 0}, 6.0}, {{0, 2, 0}, 2.0}}, Vec3{0, 1, 0}, true);
  const TubeRadii radii = pipeRadii(settings, *root);
  for (const SkeletonNode* node = root.get(); node != nullptr; node = node->left.get()) {
    EXPECT_EQ(radii.at(node), grownRadius(settings, *node));
  }
}

TEST_F(TubeRadiusTest, NegativeThicknessGivesNoNegativeRadius) {
  settings.branchThickness = -0.05;
  auto root = chainOf({{{0, 0, 0}, 1.0}, {{0, 1, 0}, 1.0}}, Vec3{0, 1, 0});
  for (const auto& [node, radius] : pipeRadii(settings, *root)) EXPECT_GE(radius, 0.0);
}

TEST(TubeRadiiTableTest, FindsEveryNodeAddedAndNoOther) {
  // Searches between additions, so that the table is made, then grows and
  // takes in the entries added since.
  std::vector<SkeletonNode> nodes(3000);
  TubeRadii radii;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(radii.add(&nodes[i], static_cast<double>(i), TubeRadii::kNone), i);
    if (i % 500 == 7) {
      EXPECT_EQ(radii.indexOf(&nodes[i / 2]), i / 2);
    }
  }
  for (std::size_t i = nodes.size(); i-- > 0;) {
    EXPECT_EQ(radii.indexOf(&nodes[i]), i);
    EXPECT_EQ(radii.at(&nodes[i]), static_cast<double>(i));
    // A wrong or out-of-range hint still finds the node.
    EXPECT_EQ(radii.at(&nodes[i], (i + 1) % nodes.size()), static_cast<double>(i));
    EXPECT_EQ(radii.at(&nodes[i], nodes.size() + 5), static_cast<double>(i));
  }
  const SkeletonNode stranger;
  EXPECT_THROW(radii.at(&stranger), std::out_of_range);
}

TEST_F(TubeRadiusTest, EveryNodeOfATreeWithSideChainsHasItsRadius) {
  auto root = chainOf({{{0, 0, 0}, 3.0}, {{0, 1, 0}, 2.0}, {{0, 2, 0}, 1.0}}, Vec3{0, 1, 0}, true);
  root->left->right = chainOf({{{0, 1, 0}, 1.0}, {{1, 1, 0}, 0.5}}, Vec3{1, 0, 0});
  root->right = chainOf({{{0, 0, 0}, 1.0}, {{0, 0, 1}, 0.5}}, Vec3{0, 0, 1});
  const TubeRadii radii = pipeRadii(settings, *root);
  std::size_t count = 0;
  for (const auto& [node, radius] : radii) {
    ++count;
    if (node->left) {
      EXPECT_GE(radius, radii.at(node->left.get()));
    }
    if (node->right) {
      EXPECT_GE(radius, radii.at(node->right.get()));
    }
  }
  EXPECT_EQ(count, 7u);
  // Each entry leads to its node's right child's.
  for (std::size_t i = 0; i < radii.size(); ++i) {
    if (radii[i].node->right) {
      EXPECT_EQ(radii[radii.rightOf(i)].node, radii[i].node->right.get());
    } else {
      EXPECT_EQ(radii.rightOf(i), TubeRadii::kNone);
    }
  }
}

}  // namespace
}  // namespace gc::testing
