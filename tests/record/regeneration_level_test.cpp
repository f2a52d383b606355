/*
 * Checks the rule that merges change marks into one regeneration level, along with rebuild
 * requests and the return to defaults. Rearming makes the next mark replace the level; later marks
 * can only lower it.
 */
#include "record/regeneration_level.h"

#include <gtest/gtest.h>

#include <vector>

namespace gc {
namespace {

// The rearmed flag is module-wide: every case starts with it cleared.
class RegenerationLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ToolInstance scratch = kDefaultToolInstance;
    // Marks a scratch record, so the flag is cleared without touching the one under test.
    markChange(scratch, 0);
    instance = kDefaultToolInstance;
  }

  ToolInstance instance{};
};

struct MergeCase {
  const char* name;
  bool rearmed;
  int startLevel;
  std::vector<int> marks;
  // Must be as long as marks, since the loop reads both with one index.
  std::vector<int> levelsAfterEachMark;
};

// In the first case the level starts at 0 and is rearmed: mark 2 replaces it, mark 1 lowers it to
// 1, and the last 2 changes nothing.
TEST_F(RegenerationLevelTest, MergeKeepsSmallestLevelSinceTheBuild) {
  const MergeCase cases[] = {
      {"first mark after a build replaces a lower level", true, 0, {2, 1, 2}, {2, 1, 1}},
      {"first mark after a build replaces a higher level", true, 2, {1, 2, 0}, {1, 1, 0}},
      {"level 0 always wins", false, 2, {0, 2}, {0, 0}},
      {"a higher mark never raises the level", false, 1, {2}, {1}},
      {"a lower mark lowers the level", false, 2, {1}, {1}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    instance.regenLevel = static_cast<std::int8_t>(c.startLevel);
    // Cases that do not rearm rely on the flag being clear, which holds because every case before
    // them ends with a mark.
    if (c.rearmed) rearmLevel();
    for (size_t i = 0; i < c.marks.size(); ++i) {
      markChange(instance, c.marks[i]);
      EXPECT_EQ(instance.regenLevel, c.levelsAfterEachMark[i]) << "after mark " << i;
      EXPECT_FALSE(levelRearmed());
    }
  }
}

TEST_F(RegenerationLevelTest, RearmLastsUntilTheNextMark) {
  EXPECT_FALSE(levelRearmed());
  rearmLevel();
  EXPECT_TRUE(levelRearmed());
  markChange(instance, 1);
  EXPECT_FALSE(levelRearmed());
}

TEST_F(RegenerationLevelTest, RebuildRequestedOnlyInRealTime) {
  instance.refreshMode = kRefreshManual;
  requestRebuildIfLive(instance);
  EXPECT_EQ(instance.testState, 0);

  instance.refreshMode = kRefreshRealTime;
  requestRebuildIfLive(instance);
  EXPECT_EQ(instance.testState, 1);
}

TEST_F(RegenerationLevelTest, DefaultsRestoreToolStateAfterAFailedBuild) {
  // The values set here all differ from the defaults, so a field that applyDefaults passed over
  // would fail its check.
  instance.testState = 3;
  instance.active = 1;
  instance.dirty = 1;
  instance.regenLevel = 2;
  instance.branches = 9;
  instance.backgroundTop = 4.0;
  applyDefaults(instance);
  EXPECT_EQ(instance.testState, 0);
  EXPECT_EQ(instance.active, 0);
  EXPECT_EQ(instance.dirty, 0);
  EXPECT_EQ(instance.regenLevel, 0);
  EXPECT_EQ(instance.branches, 150);
  EXPECT_EQ(instance.backgroundTop, 0.0);
}

}  // namespace
}  // namespace gc
