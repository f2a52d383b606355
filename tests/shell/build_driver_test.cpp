/*
 * Runs the tool's build callback against a fake host and a fake mesh, then checks the string it
 * returns, the state it leaves in the tool record and the monitor and information box calls it
 * makes. Source polygons go in through the mesh's background, and what grows comes out in its
 * points and polygons. The tool instance and the tool state outlive a single test, so the fixture
 * enters the tool and puts the instance back to its defaults before each one. A build that
 * succeeds returns null and leaves GC_TEST_NOTHING; one that fails returns a message and leaves
 * GC_TEST_REJECT.
 */
#include "shell/build_driver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "shell/fake_host.h"
#include "shell/tool_state.h"
#include "record/regeneration_level.h"
#include "support/fake_mesh.h"

namespace gc {
namespace {

using testing::FakeHost;
using testing::FakeMesh;

class BuildDriverTest : public ::testing::Test {
 protected:
  // Entering comes first because record() dereferences tool.instance, which is null until
  // activation fills it in. The active flag is set after the defaults are assigned, since that
  // assignment overwrites the whole record.
  void SetUp() override {
    ASSERT_EQ(host.enter(tool), GC_AFUNC_OK);
    record() = kDefaultToolInstance;
    record().active = 1;
    markChange(record(), 0);  // leaves the level unarmed
  }

  ToolInstance& record() { return *static_cast<ToolInstance*>(tool.instance); }
  const char* build(GCMeshEditOp* op) { return tool.build(tool.instance, op); }
  const char* build() { return build(mesh.op()); }

  // The apex lies one unit above the given height, so addTriangle(2.0) tops out at y = 3.0, the
  // value the growth report test expects as backgroundTop.
  void addTriangle(double y) {
    const int a = mesh.addBackgroundPoint(-1.0, y, 0.0);
    const int b = mesh.addBackgroundPoint(1.0, y, 0.0);
    const int c = mesh.addBackgroundPoint(0.0, y + 1.0, 0.5);
    mesh.addBackgroundPolygon({a, b, c});
  }

  std::vector<std::string> monitorCallNames() const {
    std::vector<std::string> names;
    for (const auto& call : host.monitorCalls) names.push_back(call.what);
    return names;
  }

  // Adds up the step values instead of counting the calls, because one call may advance the
  // monitor by several steps.
  unsigned int stepsTaken() const {
    unsigned int steps = 0;
    for (const auto& call : host.monitorCalls) {
      if (call.what == "step") steps += call.value;
    }
    return steps;
  }

  // Constructing the host makes it the current one that the service tables call into, so it has to
  // exist before SetUp enters the tool.
  FakeHost host;
  GCMeshEditTool tool{};
  FakeMesh mesh;
};

TEST_F(BuildDriverTest, InactiveToolBuildsNothing) {
  addTriangle(1.0);
  record().active = 0;
  // Neither outcome of a build that runs leaves GC_TEST_UPDATE, so finding it unchanged afterwards
  // shows that the callback returned without touching the state.
  record().testState = GC_TEST_UPDATE;
  EXPECT_EQ(build(), nullptr);
  EXPECT_TRUE(host.monitorCalls.empty());
  EXPECT_TRUE(mesh.points.empty());
  EXPECT_TRUE(mesh.polygons.empty());
  EXPECT_EQ(record().testState, GC_TEST_UPDATE);
  EXPECT_FALSE(levelRearmed());
}

TEST_F(BuildDriverTest, NoUsablePolygonFailsAfterTheInformationBox) {
  struct Case {
    const char* name;
    // Each inner list holds indices into the four corner points that are added anew for every
    // case.
    std::vector<std::vector<int>> polygons;
    GCTypeCode type;
  };
  const Case cases[] = {
      {"empty background", {}, GC_TYPE_FACE},
      {"two-point polygons", {{0, 1}, {1, 2}, {2, 0}}, GC_TYPE_FACE},
      {"one-point polygons", {{0}, {1}}, GC_TYPE_FACE},
      {"patches", {{0, 1, 2}, {0, 2, 3}}, GC_TYPE_PTCH},
      {"curves", {{0, 1, 2, 3}}, GC_FOURCC('C', 'U', 'R', 'V')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMesh background;
    background.addBackgroundPoint(0, 0, 0);
    background.addBackgroundPoint(1, 0, 0);
    background.addBackgroundPoint(1, 1, 0);
    background.addBackgroundPoint(0, 1, 0);
    for (const auto& points : c.polygons) background.addBackgroundPolygon(points, c.type);
    // One host serves all the cases, so its records are emptied to keep the counts below about the
    // current case.
    host.infoBoxes.clear();
    host.monitorCalls.clear();
    record().testState = GC_TEST_NOTHING;
    // No polygon count can be negative, so finding -7 afterwards shows that the failed build did
    // not write the field.
    record().sourcePolygonCount = -7;

    EXPECT_EQ(std::string(build(background.op())), "Need something in BG Layer");
    ASSERT_EQ(host.infoBoxes.size(), 1u);
    EXPECT_EQ(host.infoBoxes[0].first, "Need some polygons in the background layer.");
    EXPECT_EQ(host.infoBoxes[0].second, "SubD needs to be converted to polygons.");
    EXPECT_EQ(record().testState, GC_TEST_REJECT);
    EXPECT_EQ(tool.test(tool.instance), GC_TEST_REJECT);
    EXPECT_FALSE(toolState().buildInProgress);
    EXPECT_EQ(record().sourcePolygonCount, -7);
    EXPECT_TRUE(background.points.empty());
    EXPECT_TRUE(background.polygons.empty());
    // 150 branches: the monitor counts 154 steps and is released.
    EXPECT_EQ(monitorCallNames(), (std::vector<std::string>{"create", "init", "step", "done", "destroy"}));
    EXPECT_EQ(host.monitorCalls[1].value, 154u);
  }
}

TEST_F(BuildDriverTest, OneTriangleBuildsUnderTheMonitor) {
  addTriangle(2.0);
  std::vector<int> answersDuringBuild;
  // Runs inside each monitor step, while the build is still under way. It shows that the test
  // callback answers GC_TEST_REJECT during a build, although the same build ends with
  // GC_TEST_NOTHING.
  host.duringMonitorStep = [&] {
    answersDuringBuild.push_back(tool.test(tool.instance));
    EXPECT_TRUE(toolState().buildInProgress);
  };

  EXPECT_EQ(build(), nullptr);
  EXPECT_EQ(record().testState, GC_TEST_NOTHING);
  EXPECT_EQ(tool.test(tool.instance), GC_TEST_NOTHING);
  EXPECT_FALSE(toolState().buildInProgress);
  EXPECT_EQ(record().sourcePolygonCount, 1);
  EXPECT_FALSE(mesh.points.empty());
  EXPECT_TRUE(host.infoBoxes.empty());
  EXPECT_TRUE(levelRearmed());

  EXPECT_EQ(host.monitorTitle, "");
  EXPECT_EQ(host.monitorText, "Randomising positions...");
  const auto names = monitorCallNames();
  // The four are create, init, done and destroy. Stopping here on fewer keeps the indexing from
  // both ends below within range.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names[0], "create");
  EXPECT_EQ(names[1], "init");
  EXPECT_EQ(host.monitorCalls[1].value, 154u);
  EXPECT_EQ(names[names.size() - 2], "done");
  EXPECT_EQ(names.back(), "destroy");
  // The steps may fall short of the announced total but must not exceed it.
  EXPECT_LE(stepsTaken(), 154u);
  // Without this check the loop below would pass even if no step had ever been reported.
  ASSERT_FALSE(answersDuringBuild.empty());
  for (const int answer : answersDuringBuild) EXPECT_EQ(answer, GC_TEST_REJECT);
}

TEST_F(BuildDriverTest, OnlyFacesOfThreeOrMorePointsAreUsable) {
  addTriangle(1.0);
  addTriangle(3.0);
  // These three reuse existing points and fail for their size or their type, so of the five
  // background polygons only the two triangles are counted.
  mesh.addBackgroundPolygon({0, 1});
  mesh.addBackgroundPolygon({2});
  mesh.addBackgroundPolygon({0, 1, 2}, GC_TYPE_PTCH);
  record().branches = 10;
  EXPECT_EQ(build(), nullptr);
  EXPECT_EQ(record().sourcePolygonCount, 2);
}

TEST_F(BuildDriverTest, BuildsWithoutAMonitor) {
  addTriangle(1.0);
  record().branches = 10;
  host.giveMonitor = false;
  EXPECT_EQ(build(), nullptr);
  // The fake host records done and destroy as well, so a lone create shows that the build made no
  // further monitor calls after being given null.
  EXPECT_EQ(monitorCallNames(), std::vector<std::string>{"create"});
  EXPECT_FALSE(mesh.points.empty());
}

TEST_F(BuildDriverTest, EitherSearchModeOfTheToolBuildsTheSameTree) {
  addTriangle(1.0);
  addTriangle(2.5);
  record().branches = 40;
  record().trunks = 2;
  // Each build adds its tree to the same foreground: the walks' tree first,
  // then the index's.
  toolState().searchMode = SearchMode::Reference;
  EXPECT_EQ(build(), nullptr);
  // This has to be a copy, because the second build appends to the same vector.
  const std::vector<std::vector<double>> walked = mesh.points;
  toolState().searchMode = SearchMode::Indexed;
  EXPECT_EQ(build(), nullptr);
  // Two empty trees would compare equal and prove nothing.
  ASSERT_FALSE(walked.empty());
  ASSERT_EQ(mesh.points.size(), 2 * walked.size());
  // With n points from the first build, the second build's points occupy positions n to 2n - 1,
  // and they are compared one by one with the first n.
  EXPECT_TRUE(std::equal(walked.begin(), walked.end(), mesh.points.begin() + std::ssize(walked)));
}

TEST_F(BuildDriverTest, GrownPathsGoToAHostThatAsksForThem) {
  addTriangle(2.0);
  record().branches = 10;
  EXPECT_EQ(build(), nullptr);
  EXPECT_TRUE(host.growthReports.empty());

  host.offerGrowthReport = true;
  // Services are looked up on entry, and the entry in SetUp found no growth report. Entering again
  // repeats the lookup now that the host offers one.
  ASSERT_EQ(host.enter(tool), GC_AFUNC_OK);
  EXPECT_EQ(build(), nullptr);
  ASSERT_EQ(host.growthReports.size(), 1u);
  const auto report = nlohmann::json::parse(host.growthReports[0]);
  // One record for each of the 10 branches asked for.
  EXPECT_EQ(report.at("records").size(), 10u);
  EXPECT_EQ(report.at("backgroundTop").get<double>(), 3.0);

  // A failed build grows nothing and reports nothing.
  FakeMesh empty;
  EXPECT_NE(build(empty.op()), nullptr);
  EXPECT_EQ(host.growthReports.size(), 1u);
}

TEST_F(BuildDriverTest, AllocationFailureIsReportedAndReleasesEverything) {
  addTriangle(1.0);
  record().branches = 10;
  // Only this copy of the operation table gets the throwing function, so mesh.op() still works for
  // the build at the end.
  GCMeshEditOp failing = *mesh.op();
  failing.addPoint = [](void*, const double*) -> GCPointID { throw std::bad_alloc(); };

  EXPECT_EQ(std::string(build(&failing)), "Memory allocation error");
  EXPECT_EQ(record().testState, GC_TEST_REJECT);
  EXPECT_FALSE(toolState().buildInProgress);
  // The exception leaves the build partway, so this checks that the branch records are not kept in
  // the shared tool state.
  EXPECT_EQ(toolState().lastGrowth.branches.records, nullptr);
  const auto names = monitorCallNames();
  ASSERT_GE(names.size(), 2u);
  // The monitor was already open when the point was added, so it has to be closed on the failure
  // path too, with done before destroy.
  EXPECT_EQ(names[names.size() - 2], "done");
  EXPECT_EQ(names.back(), "destroy");

  // The next build starts afresh.
  EXPECT_EQ(build(), nullptr);
  EXPECT_EQ(record().testState, GC_TEST_NOTHING);
}

}  // namespace
}  // namespace gc
