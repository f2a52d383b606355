/*
 * Runs a tool through a ToolSession and checks what comes back: control values, panel state,
 * messages and the rebuilt foreground. Constructing a session makes the entry call; an edit then
 * hands its value to the tool and starts a build from the background layers, whose outcome
 * lastBuild() reports. The fake tool's state is shared through fakeTool(), so it has to be reset
 * between tests and its switches set before the call they should affect. Leaving the session's
 * scope ends the tool.
 */
#include "modeler/tool_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "modeler/fake_tool_module.h"
#include "modeler/layer_dump.h"
#include "modeler/modeler_error.h"

namespace gc::modeler {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::fakeTool;

// One face over three points at the given height, which is their y coordinate. Layers of different
// heights let a test tell whose points a build used.
BackgroundLayer triangleLayer(float height) {
  BackgroundLayer layer;
  layer.points = {{0, height, 0}, {1, height, 0}, {0, height, 1}};
  layer.polygons = {{GC_TYPE_FACE, {0, 1, 2}}};
  return layer;
}

// Members are built in declaration order and destroyed in reverse: host_ is given the address of
// messages_, so the stream must come first. SetUp runs after the members are built, hence after
// module_ is attached.
class ToolSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { fakeTool().reset(); }

  std::ostringstream messages_;
  Host host_{{&messages_, &messages_, false}};
  LoadedModule module_ = LoadedModule::attach(testing::fakeToolDescriptor(), "fake.p");
};

TEST(ToolSessionEntryTest, AWithheldServiceFailsTheEntryCall) {
  // A new Host per round keeps withheld services from adding up, so a failure belongs to the one
  // service named in the trace.
  for (const char* service : {"LWXPanel", "Scene Objects 4", "File IO", "Info Messages 2", "LWShelfFuncs",
                              "LWM: Dynamic Monitor", "Image Utility"}) {
    SCOPED_TRACE(service);
    fakeTool().reset();
    std::ostringstream messages;
    Host host({&messages, &messages, false});
    const LoadedModule module = LoadedModule::attach(testing::fakeToolDescriptor(), "fake.p");
    host.withhold(service);
    EXPECT_THAT([&] { ToolSession session(host, module); },
                ::testing::ThrowsMessage<ModelerError>(HasSubstr("fake.p: the tool is missing a host service")));
  }
}

TEST_F(ToolSessionTest, AnEditRebuildsAndEachBuildReplacesTheLast) {
  host_.background() = {triangleLayer(1.0f)};
  ToolSession session(host_, module_);
  EXPECT_EQ(session.value(32770), PanelNumber(std::int32_t{10}));
  EXPECT_EQ(session.edit(32770, std::int32_t{25}), GC_PANEL_SET_REFRESH);
  EXPECT_EQ(fakeTool().count, 25);
  EXPECT_EQ(session.buildCount(), 1);
  ASSERT_TRUE(session.lastBuild()->accepted);
  ASSERT_EQ(host_.foreground().points().size(), 3u);
  const std::string firstTree = layerDumpText(host_.foreground());

  host_.background().push_back(triangleLayer(2.0f));
  session.edit(32772, 0.25);  // an angle crosses as a double
  EXPECT_EQ(fakeTool().angle, 0.25);
  EXPECT_EQ(session.buildCount(), 2);
  // Two background triangles give 3 + 3 = 6 points; adding to the first build's 3 would have given
  // 9.
  EXPECT_EQ(host_.foreground().points().size(), 6u);  // replaced, not added to
  EXPECT_EQ(host_.foreground().polygons().size(), 2u);
  // Point 3 is the first point of the second triangle, so its y is that layer's height.
  EXPECT_EQ(host_.foreground().points()[3][1], 2.0);

  // The third build fills the memory of the first: the same tree again,
  // nothing of the second's.
  host_.background().pop_back();
  // The count passes through 26 and returns to 25, its value in the first build. These two edits
  // bring the builds from 2 to 4.
  session.edit(32770, std::int32_t{26});
  session.edit(32770, std::int32_t{25});
  EXPECT_EQ(session.buildCount(), 4);
  EXPECT_EQ(layerDumpText(host_.foreground()), firstTree);
}

TEST_F(ToolSessionTest, ARejectedOrFailedBuildKeepsTheForegroundOfTheLastGoodOne) {
  host_.background() = {triangleLayer(1.0f)};
  ToolSession session(host_, module_);
  session.edit(32770, std::int32_t{3});
  // A copy rather than a reference, so that it still holds the good build's points after the later
  // edits.
  const ForegroundLayer good = host_.foreground();
  ASSERT_EQ(good.points().size(), 3u);

  fakeTool().rejectAfterBuild = true;
  session.edit(32770, std::int32_t{4});
  ASSERT_FALSE(session.lastBuild()->accepted);
  EXPECT_EQ(session.lastBuild()->error, "the tool discarded the build");
  EXPECT_EQ(host_.foreground().points(), good.points());

  // Switched off again so that the next failure can come only from the empty background.
  fakeTool().rejectAfterBuild = false;
  host_.background().clear();
  session.edit(32770, std::int32_t{5});
  ASSERT_FALSE(session.lastBuild()->accepted);
  EXPECT_EQ(session.lastBuild()->error, "Need something in BG Layer");
  // The whole stream is compared, which also shows that the discarded build before this one wrote
  // no message.
  EXPECT_EQ(messages_.str(), "Nothing usable.\nAdd a polygon.\n");
  EXPECT_EQ(host_.foreground().points(), good.points());
}

TEST_F(ToolSessionTest, ButtonsEventsAndTheEndOfTheTool) {
  {
    // The inner scope destroys the session before the call log is read, so the log includes the
    // closing calls.
    ToolSession session(host_, module_);
    session.press(32769);
    // 32770 holds a number and is no button. The press throws before reaching the tool, so the log
    // below has no entry for it.
    EXPECT_THAT([&] { session.press(32770); }, ::testing::Throws<ModelerError>());
    EXPECT_TRUE(isEnabled(session.panel(), 32770));
    // Changed after the panel was modelled: isEnabled has to ask the tool's current state, not a
    // stored answer.
    fakeTool().active = 0;
    EXPECT_FALSE(isEnabled(session.panel(), 32770));  // in the group the rule disables
    EXPECT_TRUE(isEnabled(session.panel(), 32769));
    session.event(GC_EVENT_DROP);
    EXPECT_EQ(session.buildCount(), 0);
  }
  EXPECT_THAT(fakeTool().calls, ElementsAre("entry", "button 32769", "event 0", "end", "panel destroyed", "done"));
  EXPECT_EQ(host_.panels().panelCount(), 0u);
}

TEST_F(ToolSessionTest, WithoutAPanelEditsAreAClearError) {
  fakeTool().offerPanel = false;
  ToolSession session(host_, module_);
  EXPECT_FALSE(session.hasPanel());
  EXPECT_THAT([&] { session.edit(32770, std::int32_t{1}); },
              ::testing::ThrowsMessage<ModelerError>(HasSubstr("the tool has no panel")));
}

TEST_F(ToolSessionTest, AValueMustSuitItsControl) {
  ToolSession session(host_, module_);
  EXPECT_THAT([&] { session.set(32770, 2.5); }, ::testing::ThrowsMessage<ModelerError>(HasSubstr("whole numbers")));
  EXPECT_THAT([&] { session.set(32769, std::int32_t{1}); }, ::testing::ThrowsMessage<ModelerError>(HasSubstr("takes no value")));
  EXPECT_THAT([&] { session.set(40000, std::int32_t{1}); }, ::testing::ThrowsMessage<ModelerError>(HasSubstr("no control 40000")));
  // set passes the value on to the tool, converted to the double the control holds.
  session.set(32772, std::int32_t{2});  // an integer is a fine real
  EXPECT_EQ(fakeTool().angle, 2.0);
}

#ifdef GC_PLUGIN_PATH
// The real module through its file, as a host takes it up.
TEST(ToolSessionPlugInTest, ThePanelOfTheModuleIsModelledFromItsHints) {
  std::ostringstream messages;
  Host host({&messages, &messages, false});
  const LoadedModule module = LoadedModule::open(GC_PLUGIN_PATH);
  ToolSession session(host, module);
  const PanelModel& panel = session.panel();
  EXPECT_EQ(panel.title, "Vantor's Grovecraft 1.5");
  EXPECT_EQ(panel.controls.size(), 48u);
  ASSERT_EQ(panel.tabs.size(), 1u);
  EXPECT_THAT(panel.tabs[0].members, ElementsAre(32807u, 32825u, 32808u));
  EXPECT_EQ(panel.labels.at(32825), "Twig");
  EXPECT_THAT(panel.choices.at(32800), ElementsAre("Manual", "RealTime"));
  EXPECT_EQ(panel.ranges.at(32786).minimum, -1000);
  EXPECT_EQ(panel.ranges.size(), 31u);
  EXPECT_EQ(panel.buttons.size(), 3u);
  EXPECT_NE(panel.destroyHandler, nullptr);
  EXPECT_EQ(session.value(32770), PanelNumber(std::int32_t{150}));
  EXPECT_EQ(session.value(32772), PanelNumber(0.2));
  EXPECT_TRUE(isEnabled(panel, 32770));
  EXPECT_EQ(host.shelf().subscriberCount(), 1u);
  // An explicit close while host is still in scope, so that the shelf can be looked at afterwards.
  session.close();
  EXPECT_EQ(host.shelf().subscriberCount(), 0u);  // the panel's destroy handler unsubscribes
}
#endif

}  // namespace
}  // namespace gc::modeler
