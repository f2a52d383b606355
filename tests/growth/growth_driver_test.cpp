// The growth driver: seeding, ordering, the trunk clamp, level-2 reuse and
// the progress monitor.

#include "growth/growth_driver.h"

#include <gtest/gtest.h>

#include "growth/paths_report.h"
#include "growth_test_support.h"

namespace gc::testing {
namespace {

// A progress monitor service that counts what it is asked.
struct MonitorLog {
  unsigned int total = 0;
  // Sum of the amounts reported, not the number of calls.
  int steps = 0;
  int done = 0;
};
// Global because the callbacks capture nothing and reach it only through the monitor's data
// pointer. It outlives each test, so SetUp clears it.
MonitorLog monitorLog;
GCMonitor fakeMonitor{
    &monitorLog,
    [](void* data, unsigned int total) { static_cast<MonitorLog*>(data)->total = total; },
    [](void* data, unsigned int steps) {
      static_cast<MonitorLog*>(data)->steps += static_cast<int>(steps);
      return 1;  // asks to cancel; the growth goes on regardless
    },
    [](void* data) { ++static_cast<MonitorLog*>(data)->done; },
};
// Hands out the one static monitor whatever strings it is given, so the release function has
// nothing to free.
const GCMonitorFuncs fakeMonitorService{
    [](const char*, const char*) { return &fakeMonitor; },
    [](GCMonitor*) {},
};

// Each test starts with the round crown captured but nothing grown, so a test that needs earlier
// records grows them itself first.
class GrowthDriver : public GrowthTest {
 protected:
  void SetUp() override {
    loadObjCrown(std::filesystem::path(GC_SOURCE_DIR) / "samples" / "round.obj", mesh);
    // Some tests below expect exactly this count of records.
    instance.branches = 40;
    captureBackground(mesh, instance, lastGrowth);
    monitorLog = MonitorLog{};
  }
  // Passes 0 in place of the generator state, so equal reports speak for the trees alone; tests
  // that care about the state compare it separately.
  std::string report() const { return pathsReport(lastGrowth.branches, instance.backgroundTop, 0); }

  FakeMesh mesh;
  ToolInstance instance = kDefaultToolInstance;
};

TEST_F(GrowthDriver, StoresTheHighestPointAndOneRecordPerBranch) {
  // A value the crown cannot have, so the 6.5 below must have been written by the growth.
  instance.backgroundTop = -1.0;
  RandomSource generator(1);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  EXPECT_EQ(instance.backgroundTop, 6.5);
  ASSERT_TRUE(lastGrowth.branches.records);
  EXPECT_EQ(lastGrowth.branches.count, 40);
  for (int i = 0; i < 40; ++i) {
    const BranchRecord& r = lastGrowth.branches.records[i];
    ASSERT_TRUE(r.head) << i;
    EXPECT_EQ(r.tail->next, nullptr) << i;
  }
}

// The expected steps are 1 + (branches − trunks), with trunks limited to branches: 40 branches
// with 3 trunks give 1 + 37 = 38, and 5 with 10 give 1 + 0 = 1.
TEST_F(GrowthDriver, TheMonitorAdvancesOnceAfterOrderingAndOncePerBranch) {
  const struct {
    int branches;
    int trunks;
    int steps;
  } cases[] = {
      {150, 1, 150},
      {40, 3, 38},
      {5, 10, 1},  // all five are trunks
  };
  for (const auto& c : cases) {
    instance.branches = c.branches;
    instance.trunks = c.trunks;
    monitorLog = MonitorLog{};
    {
      // The inner braces end the monitor's life before the log is read.
      host::ProgressMonitor monitor(&fakeMonitorService, "", "Randomising positions...");
      RandomSource generator(1);
      ASSERT_EQ(growInto(lastGrowth, instance, generator, 0, &monitor), 0);
    }
    EXPECT_EQ(monitorLog.steps, c.steps) << c.branches << " " << c.trunks;
  }
}

// The clamped count is written back to the instance, so the caller sees 5 afterwards, not 10.
TEST_F(GrowthDriver, MoreTrunksThanBranchesAreClampedAndAllRecordsGrowAsTrunks) {
  instance.branches = 5;
  instance.trunks = 10;
  RandomSource generator(1);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  EXPECT_EQ(instance.trunks, 5);
  for (int i = 0; i < 5; ++i) {
    const BranchRecord& r = lastGrowth.branches.records[i];
    // A trunk draws no centre fraction and ends at the ground, free standing.
    EXPECT_EQ(r.centreFraction, 0.0) << i;
    EXPECT_TRUE(r.freeStanding) << i;
    EXPECT_LT(r.tail->position.y, 0.1) << i;
  }
}

TEST_F(GrowthDriver, ANegativeTrunkCountGrowsEveryRecordAsABranch) {
  instance.trunks = -2;
  RandomSource generator(1);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  for (int i = 0; i < instance.branches; ++i) {
    // A nonzero centre fraction marks a record grown as a branch, since trunks keep 0. Even record
    // 0 must have one here.
    EXPECT_NE(lastGrowth.branches.records[i].centreFraction, 0.0) << i;
  }
}

// Reuse is shown three ways: the generator state is unchanged, the record array is the same
// allocation, and the report is equal.
TEST_F(GrowthDriver, ALevelTwoRebuildReusesThePathsAndDrawsNothing) {
  RandomSource generator(1);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  const BranchRecord* records = lastGrowth.branches.records.get();
  const std::string before = report();
  const std::uint32_t state = generator.state();

  instance.branchThickness = 0.5;  // a level-2 edit that growth also reads
  // A real growth would leave 60 records, so the count of 40 below shows that the edit was not
  // acted on.
  instance.branches = 60;
  EXPECT_EQ(growInto(lastGrowth, instance, generator, 2), 0);
  EXPECT_EQ(generator.state(), state);
  EXPECT_EQ(lastGrowth.branches.records.get(), records);
  EXPECT_EQ(lastGrowth.branches.count, 40);
  EXPECT_EQ(report(), before);
}

TEST_F(GrowthDriver, ALevelTwoRebuildWithNothingGrownGrowsInFull) {
  RandomSource generator(1);
  releaseBranches(lastGrowth.branches);
  ASSERT_EQ(growInto(lastGrowth, instance, generator, 2), 0);
  EXPECT_TRUE(lastGrowth.branches.records);
  // A reseed sets the state to the seed itself, so a different state means that numbers were drawn
  // after it.
  EXPECT_NE(generator.state(), static_cast<std::uint32_t>(instance.randomSeed));
}

// The second growth finds the generator where the first left it, so equal trees also depend on the
// nonzero default seed restarting it.
TEST_F(GrowthDriver, LevelsZeroAndOneGrowTheSameTree) {
  RandomSource generator(1);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  const std::string levelZero = report();
  ASSERT_EQ(growInto(lastGrowth, instance, generator, 1), 0);
  EXPECT_EQ(report(), levelZero);
}

// The two seeded growths start from different states, 99 and firstState, yet must agree in both
// tree and final state.
TEST_F(GrowthDriver, AFixedSeedRepeatsTheTreeAndSeedZeroGoesOn) {
  RandomSource generator(99);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  const std::string first = report();
  const std::uint32_t firstState = generator.state();
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  EXPECT_EQ(report(), first);
  EXPECT_EQ(generator.state(), firstState);

  instance.randomSeed = 0;
  // Kept so that the first unseeded growth can be replayed from a new generator after the shared
  // one has moved on.
  const std::uint32_t start = generator.state();
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  const std::string unseeded = report();
  EXPECT_NE(unseeded, first);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  EXPECT_NE(report(), unseeded);
  // Seed 0 continued from the state it found: no reseed.
  RandomSource replay(start);
  ASSERT_EQ(growInto(lastGrowth, instance, replay), 0);
  EXPECT_EQ(report(), unseeded);
}

TEST_F(GrowthDriver, WithoutCapturedPolygonsTheEarlierRecordsStay) {
  RandomSource generator(1);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  const BranchRecord* records = lastGrowth.branches.records.get();
  // Only the polygons go; the instance still holds its polygon count. The growth must return 0
  // without reseeding, drawing or replacing the records.
  releasePolygons(lastGrowth.polygons);
  const std::uint32_t state = generator.state();
  EXPECT_EQ(growInto(lastGrowth, instance, generator), 0);
  EXPECT_EQ(lastGrowth.branches.records.get(), records);
  EXPECT_EQ(generator.state(), state);
}

// All three growths share one instance and one LastGrowth, so anything the single-trunk growth
// left behind would show in the third report. The last check makes sure that the trunk count
// matters on this crown; otherwise the equality would prove nothing.
TEST_F(GrowthDriver, TheFirstTrunkPullsFullyEvenAfterAnEarlierGrowthOfManyTrunks) {
  instance.trunks = 3;
  RandomSource generator(1);
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  const std::string threeTrunks = report();
  instance.trunks = 1;
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  const std::string oneTrunk = report();
  instance.trunks = 3;
  ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
  EXPECT_EQ(report(), threeTrunks);
  EXPECT_NE(oneTrunk, threeTrunks);
}

}  // namespace
}  // namespace gc::testing
