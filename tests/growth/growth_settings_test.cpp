// Values a preset can bring in but the panel never stores: a growth with them
// neither divides by zero nor leaves its arrays.

#include "growth/growth_settings.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Checks how growthSettings turns an instance into the values a growth reads, then runs whole
// growths on values of that kind. Counts that work pass through unchanged, while zero or negative
// ones are replaced in the settings. The growths take their values from JSON, as a preset would
// supply them, and each resulting path is walked node by node for infinities and NaNs.
TEST(GrowthSettings, ValuesThePanelWouldStoreAreReadAsTheyAre) {
  ToolInstance instance = kDefaultToolInstance;
  instance.branches = 1;  // below the panel's 2, yet harmless
  // Kept although it is below 4, the value that a count of 0 is replaced with in the next test.
  instance.segments = 2;
  instance.qualityShift = -1.0;
  const GrowthSettings settings = growthSettings(instance);
  EXPECT_EQ(settings.branches, 1);
  EXPECT_EQ(settings.segments, 2);
  EXPECT_EQ(settings.qualityShift, -1.0);
  EXPECT_EQ(settings.iterations, instance.iterations);
  EXPECT_EQ(settings.subSegments, instance.subSegments);
}

// Branches differ from the other three: −3 becomes 0, meaning no records, rather than a least
// positive count.
TEST(GrowthSettings, CountsThatWouldDivideByZeroAreReadAsThePanelsLeast) {
  ToolInstance instance = kDefaultToolInstance;
  instance.branches = -3;
  instance.segments = 0;
  instance.iterations = -1;
  instance.subSegments = 0;
  const GrowthSettings settings = growthSettings(instance);
  EXPECT_EQ(settings.branches, 0);
  EXPECT_EQ(settings.segments, 4);
  EXPECT_EQ(settings.iterations, 1);
  EXPECT_EQ(settings.subSegments, 1);
}

class UnstoredValues : public GrowthTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnstoredValues, GrowFiniteWholePaths) {
  FakeMesh mesh;
  loadObjCrown(std::filesystem::path(GC_SOURCE_DIR) / "samples" / "round.obj", mesh);
  ToolInstance instance = kDefaultToolInstance;
  // Set before the parameters are applied, so the cases that name branches override it.
  instance.branches = 30;
  applyParameters(nlohmann::json::parse(GetParam()), instance, GetParam());
  captureBackground(mesh, instance, lastGrowth);
  RandomSource generator(0);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  const GrownBranches& grown = lastGrowth.branches;
  // With −4 branches the growth still returns 0 and leaves no records, so the loop below does not
  // run.
  EXPECT_EQ(grown.count, std::max(instance.branches, 0));
  for (int i = 0; i < grown.count; ++i) {
    const BranchRecord& r = grown.records[i];
    ASSERT_TRUE(r.head) << i;
    // The step is checked on its own because it is stored in the record, not in the nodes.
    EXPECT_TRUE(std::isfinite(r.step)) << i;
    for (const PathNode* n = r.head.get(); n; n = n->next.get()) {
      ASSERT_TRUE(std::isfinite(n->position.x) && std::isfinite(n->position.y) && std::isfinite(n->position.z) &&
                  std::isfinite(n->thickness))
          << "record " << i;
    }
  }
}

// No name function is given, so the tests are numbered by position, and a case inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(FromPresets, UnstoredValues,
                         ::testing::Values(R"({"segments": 0})", R"({"segments": -2})", R"({"iterations": 0})",
                                           R"({"subSegments": 0})", R"({"subSegments": -1})",
                                           R"({"qualityShift": 0.0})", R"({"branches": 0})",
                                           R"({"branches": -4})", R"({"branches": 1})",
                                           R"({"branches": 3, "trunks": -1})", R"({"distributionPower": 0.0})"));

}  // namespace
}  // namespace gc::testing
