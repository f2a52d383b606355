// Invariants of every growth on every sample crown: every trunk reaches the
// ground, nothing is NaN, paths are whole chains, and every join links both ways.

#include <cmath>
#include <string>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Grows a tree on each of three sample crowns under each of four parameter sets, twelve cases in
// all, and checks the finished paths node by node. The parameters are applied before the
// background is captured, because both the capture and the growth are handed the instance; the
// growth then leaves its branches in lastGrowth for the checks.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class SampleCrowns : public GrowthTest,
                     public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {};

TEST_P(SampleCrowns, GrowWholeConnectedTrees) {
  const auto [crown, parameters] = GetParam();
  FakeMesh mesh;
  loadObjCrown(std::filesystem::path(GC_SOURCE_DIR) / "samples" / crown, mesh);
  ToolInstance instance = kDefaultToolInstance;
  applyParameters(nlohmann::json::parse(parameters), instance, parameters);
  captureBackground(mesh, instance, lastGrowth);
  RandomSource generator(0);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);

  const GrownBranches& grown = lastGrowth.branches;
  ASSERT_EQ(grown.count, instance.branches);
  for (int i = 0; i < grown.count; ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    const BranchRecord& r = grown.records[i];
    // Fatal, because the checks after the walk dereference the tail, which needs at least one
    // node.
    ASSERT_TRUE(r.head);
    const PathNode* last = nullptr;
    for (const PathNode* n = r.head.get(); n; n = n->next.get()) {
      ASSERT_TRUE(finite(n->position) && finite(n->direction) && std::isfinite(n->thickness));
      EXPECT_LE(n->joinCount, 1);
      if (n->sideBranch) {
        EXPECT_FALSE(n->sideBranch->freeStanding);
        // Exact equality: the joined branch must end on this very point, not merely near it.
        EXPECT_EQ(n->sideBranch->tail->position, n->position);
      }
      last = n;
    }
    EXPECT_EQ(r.tail, last);
    if (i < instance.trunks) {
      EXPECT_TRUE(r.freeStanding);
      EXPECT_LT(r.tail->position.y, 0.1) << "a trunk reaches the ground";
    } else if (r.freeStanding) {
      // A free branch may stop for two reasons only: it passed below the ground, or it used up its
      // 2 × segments steps, 24 when segments is 12.
      EXPECT_TRUE(r.tail->position.y < 0 || r.segmentsGrown == 2 * instance.segments);
    } else {
      // The joining side of the link: a branch that does not stand free carries the join on its
      // own last node.
      EXPECT_EQ(r.tail->joinCount, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllSamples, SampleCrowns,
    ::testing::Combine(::testing::Values("round.obj", "tall.obj", "broad.obj"),
                       ::testing::Values("{}", R"({"trunks": 3, "sortBranches": 1, "branches": 120})",
                                         R"({"trunkThickType": 1, "trunkInfluence": 0, "subSegments": 1})",
                                         R"({"branchCrookedness": 0.6, "trunkCrookedness": 0.0,
                                             "lastForkDistance": 1.0, "segments": 12})")));

}  // namespace
}  // namespace gc::testing
