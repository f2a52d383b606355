/*
 * Exercises the link between the tool and the host's preset shelf: subscribing, applying a preset,
 * reporting a damaged one, and the two preset buttons. The fixture creates the panel and
 * subscribes with its own instance and scene, so a preset applied through the fake host lands
 * directly in instance. The tests then read the outcome from instance, from the host's recorded
 * calls and from lastPresetLoadError. The add button additionally draws on scene, which stays
 * empty unless a test fills it.
 */
#include "panel/preset_shelf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "panel/fake_panel_host.h"
#include "panel/grown_scene.h"
#include "panel/panel_buttons.h"
#include "panel/preset_record.h"
#include "panel/tool_panel.h"
#include "record/regeneration_level.h"
#include "record/tool_instance.h"

namespace gc {
namespace {

using testing::FakePanelHost;
using testing::FakePresetStream;

class PresetShelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = kDefaultToolInstance;
    instance.active = 1;
    ASSERT_NE(createToolPanel(instance), nullptr);
    subscribePresetShelf(instance, scene);
  }
  // GoogleTest calls TearDown before it destroys the fixture, so the panel goes away while host,
  // instance and scene still exist.
  void TearDown() override { destroyToolPanel(nullptr); }

  // The saved record of instance, for comparing whole parameter sets.
  std::vector<testing::PresetWord> parameters() { return host.savePreset().words; }

  // Declared first, so the fake host is constructed before the other members and destroyed after
  // them.
  FakePanelHost host;
  ToolInstance instance{};
  LastGrowth scene;
};

TEST_F(PresetShelfTest, SubscribesWithTheToolsTitleRecordAndFlags) {
  ASSERT_EQ(host.subscriptions.size(), 1u);
  const FakePanelHost::Subscription& s = host.lastSubscription();
  EXPECT_EQ(s.title, "MasterHandler");
  EXPECT_EQ(s.subtitle, "Grovecraft 1.5");
  EXPECT_EQ(s.userData, &instance);
  EXPECT_EQ(s.flags, 4);
  EXPECT_EQ(s.loadOk(s.userData), 1);
}

TEST_F(PresetShelfTest, ANewSubscriptionReplacesTheEarlierOne) {
  subscribePresetShelf(instance, scene);
  ASSERT_EQ(host.subscriptions.size(), 2u);
  // SetUp made client 1, so the second subscription must release that one and hold client 2. The
  // repeated unsubscribe below adds no further entry, which shows that releasing twice is
  // harmless.
  EXPECT_EQ(host.unsubscribed, std::vector<GCShelfClient>{FakePanelHost::clientHandle(1)});
  unsubscribePresetShelf();
  unsubscribePresetShelf();
  EXPECT_EQ(host.unsubscribed,
            (std::vector<GCShelfClient>{FakePanelHost::clientHandle(1), FakePanelHost::clientHandle(2)}));
}

TEST_F(PresetShelfTest, APresetBringsBackTheSavedParameters) {
  instance.branches = 321;
  instance.branchThickness = 0.07;
  instance.twigType = kTwigRandom;
  FakePresetStream saved = host.savePreset();
  // Resetting the record makes sure the values checked below come from the preset and were not
  // simply left over.
  instance = kDefaultToolInstance;
  host.applyPreset(saved);
  EXPECT_EQ(instance.branches, 321);
  EXPECT_EQ(instance.branchThickness, static_cast<double>(0.07f));
  EXPECT_EQ(instance.twigType, kTwigRandom);
  EXPECT_TRUE(lastPresetLoadError().empty());
}

TEST_F(PresetShelfTest, ALoadedPresetRebuildsAtOnceOnlyInRealTimeMode) {
  struct Case {
    std::int32_t mode;
    std::int32_t testState;
  };
  // The second round starts with the real-time mode that the first one loaded, yet expects no
  // rebuild. The mode carried by the preset decides, not the one in force before.
  for (const Case c : {Case{kRefreshRealTime, 1}, Case{kRefreshManual, 0}}) {
    SCOPED_TRACE(c.mode);
    ToolInstance preset = kDefaultToolInstance;
    preset.refreshMode = c.mode;
    FakePresetStream stream;
    writePreset(preset, stream.saveState());
    // These values differ from what the load must leave behind in both rounds, so a field the load
    // forgot would show.
    instance.testState = 3;
    instance.regenLevel = 2;
    instance.active = 0;
    instance.dirty = 0;
    rearmLevel();
    // The host lives through both rounds, so refreshes are counted relative to this point.
    const int refreshes = host.refreshes;

    host.applyPreset(stream);
    EXPECT_EQ(instance.testState, c.testState);
    EXPECT_EQ(instance.regenLevel, 0);
    EXPECT_FALSE(levelRearmed());
    EXPECT_EQ(instance.dirty, 1);
    EXPECT_EQ(instance.active, 1);
    EXPECT_EQ(host.refreshes, refreshes + 1);
  }
}

TEST_F(PresetShelfTest, ADamagedPresetChangesNothingAndSaysWhy) {
  instance.branches = 77;
  instance.trunkInfluence = kInfluenceOn;
  instance.testState = 3;
  instance.active = 0;
  instance.regenLevel = 2;
  // Taken after the edits above, so it holds 77 branches. trunkInfluence, testState, active and
  // regenLevel are checked separately below.
  const std::vector<testing::PresetWord> before = parameters();

  FakePresetStream truncated = host.savePreset();
  truncated.words.resize(30);
  // Word 0 is the branch count, and it is sound in both streams. A load that wrote fields as it
  // read them would leave 5 there instead of 77 before reaching the fault.
  truncated.words[0] = std::int32_t{5};
  FakePresetStream withNaN = host.savePreset();
  withNaN.words[0] = std::int32_t{5};
  withNaN.words[17] = std::numeric_limits<float>::quiet_NaN();

  for (FakePresetStream* stream : {&truncated, &withNaN}) {
    host.errors.clear();
    host.applyPreset(*stream, "broken.preset");
    EXPECT_EQ(parameters(), before);
    EXPECT_EQ(instance.trunkInfluence, kInfluenceOn);
    EXPECT_EQ(instance.testState, 3);
    EXPECT_EQ(instance.active, 0);
    EXPECT_EQ(instance.regenLevel, 2);
    EXPECT_EQ(host.refreshes, 0);
    EXPECT_FALSE(lastPresetLoadError().empty());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].first.find("broken.preset"), std::string::npos);
    EXPECT_NE(host.errors[0].second.find(lastPresetLoadError()), std::string::npos);
  }
  // The NaN stream ran last, and its word 17 is value 18, tipsJitter.
  EXPECT_NE(lastPresetLoadError().find("tipsJitter"), std::string::npos);

  // A sound preset afterwards applies and clears the complaint.
  FakePresetStream good = host.savePreset();
  host.applyPreset(good);
  EXPECT_TRUE(lastPresetLoadError().empty());
  EXPECT_EQ(instance.active, 1);
}

TEST_F(PresetShelfTest, PresetsButtonOpensAndClosesTheShelf) {
  togglePresets(host.panelHandle(), 32798);
  EXPECT_TRUE(host.shelfOpen);
  togglePresets(host.panelHandle(), 32798);
  EXPECT_FALSE(host.shelfOpen);
  EXPECT_EQ(host.opens, 1);
  EXPECT_EQ(host.closes, 1);
}

TEST_F(PresetShelfTest, AddPresetBeforeAnyBuildOpensTheShelfAndAddsNothing) {
  addPreset(host.panelHandle(), 32799);
  EXPECT_TRUE(host.shelfOpen);
  // scene has neither polygons nor branches here, so there is nothing to draw.
  EXPECT_TRUE(host.presetsAdded.empty());
  EXPECT_TRUE(host.pictures.empty());
}

TEST_F(PresetShelfTest, AddPresetHandsThePictureOfTheLastTreeToTheShelfAndDestroysIt) {
  // A picture needs both captured polygons and a grown path, so the test supplies one of each.
  testing::setCapturedPolygons(scene, {{{-1, 0, -1}, {1, 2, 1}, {1, 0, 0}}});
  testing::setGrownPaths(scene, {{{0, 2, 0}, {0, 0, 0}}});
  host.shelfOpen = true;
  addPreset(host.panelHandle(), 32799);
  // The shelf was already open, so the button must not open it again.
  EXPECT_EQ(host.opens, 0);
  ASSERT_EQ(host.pictures.size(), 1u);
  EXPECT_EQ(host.pictures[0]->width, 128);
  EXPECT_EQ(host.pictures[0]->height, 128);
  ASSERT_EQ(host.presetsAdded.size(), 1u);
  EXPECT_EQ(host.presetsAdded[0].first, FakePanelHost::clientHandle(1));
  EXPECT_EQ(host.presetsAdded[0].second, host.pictures[0].get());
  // The button destroys its picture after handing it over. The fake host keeps the object, which
  // is why its size can still be read above.
  EXPECT_EQ(host.picturesDestroyed, 1);
}

}  // namespace
}  // namespace gc
