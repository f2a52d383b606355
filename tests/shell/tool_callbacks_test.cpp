/*
 * Calls the callbacks that activation installs in the tool record and checks their answers
 * together with the changes they make to the shared instance and tool state. The fixture enters
 * through the fake host and resets the instance to active defaults, and the tests then set the
 * fields that matter before calling. The last test swaps in panel and mesh functions that throw,
 * and shows that the callbacks turn the exceptions into ordinary results instead of letting them
 * reach the host.
 */
#include "shell/tool_callbacks.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "growth/branch_record.h"
#include "growth/source_polygon.h"
#include "host/host_services.h"
#include "shell/fake_host.h"
#include "support/fake_mesh.h"
#include "shell/tool_state.h"

namespace gc {
namespace {

using testing::FakeHost;

class ToolCallbacksTest : public ::testing::Test {
 protected:
  // Activation has to succeed first, because record() and the callbacks depend on the pointers it
  // stores. Only the instance is reset here, not the tool state.
  void SetUp() override {
    ASSERT_EQ(host.enter(tool), GC_AFUNC_OK);
    record() = kDefaultToolInstance;
    record().active = 1;
  }

  ToolInstance& record() { return *static_cast<ToolInstance*>(tool.instance); }
  int test() { return tool.test(tool.instance); }

  FakeHost host;
  GCMeshEditTool tool{};
};

TEST_F(ToolCallbacksTest, FixedAnswers) {
  EXPECT_EQ(std::string(tool.help(tool.instance, nullptr)), "Grovecraft Tool");
  EXPECT_EQ(tool.count(tool.instance, nullptr), 0);
  double position[3] = {1.0, 2.0, 3.0};
  EXPECT_EQ(tool.handle(tool.instance, nullptr, 0, position), 0);
  EXPECT_EQ(tool.adjust(tool.instance, nullptr, 0), 0);
  EXPECT_EQ(tool.panel(tool.instance), nullptr);  // the fake host gives no panel
}

TEST_F(ToolCallbacksTest, StartActivatesAnInactiveTool) {
  // Start gives the same result whether the tool was inactive or already active.
  for (const int before : {0, 1}) {
    record().active = before;
    EXPECT_EQ(tool.start(tool.instance, nullptr), 1);
    EXPECT_EQ(record().active, 1);
  }
}

TEST_F(ToolCallbacksTest, DrawClearsDirtyOnlyWhileActive) {
  record().dirty = 1;
  // Asking does not clear the flag. It stays set through this call and an inactive draw, until a
  // draw while active resets it.
  EXPECT_EQ(tool.dirty(tool.instance), GC_DIRTY_WIREFRAME | GC_DIRTY_HELPTEXT);

  record().active = 0;
  tool.draw(tool.instance, nullptr);
  EXPECT_EQ(tool.dirty(tool.instance), 3);

  record().active = 1;
  tool.draw(tool.instance, nullptr);
  EXPECT_EQ(record().dirty, 0);
  EXPECT_EQ(tool.dirty(tool.instance), 0);
}

TEST_F(ToolCallbacksTest, TestAnswersTheStoredState) {
  for (const int state : {GC_TEST_NOTHING, GC_TEST_UPDATE, GC_TEST_REJECT}) {
    record().testState = state;
    EXPECT_EQ(test(), state);
  }
}

TEST_F(ToolCallbacksTest, Events) {
  // Every case begins with a rejected build and edited parameters. Reset is the only event here
  // that clears both; taking the tool up again makes it active but keeps the rejection and the
  // edits.
  const struct {
    const char* name;
    int code;
    int activeBefore;
    int active;
    int testState;
    int dirty;
    bool defaults;  // the parameters are back at their defaults
  } cases[] = {
      {"drop", GC_EVENT_DROP, 1, 0, GC_TEST_REJECT, 0, false},
      {"reset after a failed build", GC_EVENT_RESET, 0, 1, GC_TEST_NOTHING, 1, true},
      {"taken up again", GC_EVENT_ACTIVATE, 0, 1, GC_TEST_REJECT, 1, false},
      {"unknown", 7, 1, 1, GC_TEST_REJECT, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Edited parameters and the state a failed build leaves.
    record() = kDefaultToolInstance;
    record().active = c.activeBefore;
    // This value and the level below differ from the defaults of 150 and 0, so a reset can be told
    // from an event that keeps the parameters.
    record().branches = 9;
    record().regenLevel = 2;
    record().testState = GC_TEST_REJECT;
    tool.event(tool.instance, c.code);
    EXPECT_EQ(record().active, c.active);
    EXPECT_EQ(record().testState, c.testState);
    // Checks the callback as well as the field, since a host sees only the callback's answer.
    EXPECT_EQ(test(), c.testState);
    EXPECT_EQ(record().dirty, c.dirty);
    EXPECT_EQ(record().branches, c.defaults ? 150 : 9);
    EXPECT_EQ(record().regenLevel, c.defaults ? 0 : 2);
  }
}

TEST_F(ToolCallbacksTest, EndAndDoneReleaseTheGrownData) {
  const struct {
    const char* name;
    bool end;
  } cases[] = {{"end", true}, {"done", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tool state owns these arrays. Filling them by hand gives the callbacks something to
    // release without running a build, and the counts must return to 0 with the pointers.
    toolState().lastGrowth.branches.records = std::make_unique<BranchRecord[]>(3);
    toolState().lastGrowth.branches.count = 3;
    toolState().lastGrowth.polygons.records = std::make_unique<SourcePolygon[]>(2);
    toolState().lastGrowth.polygons.count = 2;
    record().testState = GC_TEST_UPDATE;
    record().active = 1;

    if (c.end) {
      tool.end(tool.instance, 1);
    } else {
      tool.done(tool.instance);
    }
    EXPECT_EQ(toolState().lastGrowth.branches.records, nullptr);
    EXPECT_EQ(toolState().lastGrowth.branches.count, 0);
    EXPECT_EQ(toolState().lastGrowth.polygons.records, nullptr);
    EXPECT_EQ(toolState().lastGrowth.polygons.count, 0);
    // Both callbacks free the grown data, but only end also clears the test state and deactivates
    // the tool; done leaves both as they were.
    EXPECT_EQ(record().testState, c.end ? GC_TEST_NOTHING : GC_TEST_UPDATE);
    EXPECT_EQ(record().active, c.end ? 0 : 1);
  }
}

// A panel service whose every table entry throws, as a host written in C++
// might; the tool's panel, event and build callbacks meet it.
struct ThrowingPanel {
  static GCPanelID create(int, const GCPanelControl*) { throw std::bad_alloc(); }
  static void refresh(GCPanelID) { throw std::runtime_error("panel gone"); }
  // A non-null marker that is only compared and passed along. It points to no object, so it must
  // not be dereferenced.
  static GCPanelID handle() { return reinterpret_cast<GCPanelID>(std::uintptr_t{1}); }
};

TEST_F(ToolCallbacksTest, NoExceptionOfTheHostsCrossesBackThroughACallback) {
  const GCPanelFuncs* kept = host::hostServices().panel;
  // Works on a copy so that only the replaced entries throw and the host's own table stays as it
  // was.
  GCPanelFuncs panel = *kept;
  panel.create = &ThrowingPanel::create;
  panel.viewRefresh = &ThrowingPanel::refresh;
  host::hostServices().panel = &panel;

  // Starts as non-null, so the null found below must have come from the callback.
  GCPanelID made = ThrowingPanel::handle();
  EXPECT_NO_THROW(made = tool.panel(tool.instance));
  EXPECT_EQ(made, nullptr) << "a panel that cannot be made is none";

  // Event 2 refreshes the panel last, after the record is set.
  panel.create = [](int, const GCPanelControl*) { return ThrowingPanel::handle(); };
  ASSERT_EQ(tool.panel(tool.instance), ThrowingPanel::handle());
  record().active = 0;
  EXPECT_NO_THROW(tool.event(tool.instance, GC_EVENT_ACTIVATE));
  EXPECT_EQ(record().active, 1);
  EXPECT_EQ(record().dirty, 1);
  // Restored before the local table goes out of scope, because the services are shared with later
  // tests and would keep a dangling pointer.
  host::hostServices().panel = kept;

  // A mesh operation that throws anything fails the build as running out of
  // memory does, and the tool takes the next build.
  testing::FakeMesh background;
  GCMeshEditOp failing = *background.op();
  // A std::logic_error, not std::bad_alloc, so the message below shows that the build reports
  // other exceptions with the same text.
  failing.polygonCount = [](void*, int) -> int { throw std::logic_error("layer locked"); };
  const char* error = nullptr;
  EXPECT_NO_THROW(error = tool.build(tool.instance, &failing));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::string(error), "Memory allocation error");
  EXPECT_EQ(test(), GC_TEST_REJECT);
  EXPECT_FALSE(toolState().buildInProgress);
}

}  // namespace
}  // namespace gc
