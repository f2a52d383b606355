/*
 * Builds a small panel by hand and checks how it is laid out and printed, then does the same with
 * the real tool when a plug-in path is compiled in. The layout sorts controls into those outside
 * groups and those on tabs; the text adds current values, ranges and disabled marks. Values are
 * not stored in the model but fetched through its get callback from the user data. A test can
 * therefore change a value and print the same panel again to see an enable rule take effect.
 */
#include "modeler/panel_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

#include "modeler/host.h"
#include "modeler/modeler_error.h"
#include "modeler/module_loader.h"
#include "modeler/tool_session.h"

namespace gc::modeler {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Reduces laid-out controls to their ids in the same order, so one matcher checks both membership
// and order.
std::vector<ControlId> ids(const std::vector<LaidOutControl>& controls) {
  std::vector<ControlId> out;
  for (const LaidOutControl& c : controls) out.push_back(c.id);
  return out;
}

// Values of a small panel: 1 the switch the enable rule hangs on, 2 a count,
// 3 an angle, 4 a choice, 5 a check box.
struct Values {
  // Non-zero keeps the enable rule's targets on; the layout test sets it to 0 to switch them off.
  std::int32_t active = 1;
  std::int32_t count = 7;
  // Stored in radians, shown as 45°.
  double angle = std::numbers::pi / 4;
  // An index from 0 into the choices, so 1 is "high".
  std::int32_t choice = 1;
  std::int32_t flag = 0;
};

// Hands out the address of the live field, whose type must match the control's kind: a double for
// the angle, 32-bit integers for the others. The button, id 9, has no value and gets null.
void* get(void* data, unsigned long id) {
  auto& v = *static_cast<Values*>(data);
  switch (id) {
    case 1: return &v.active;
    case 2: return &v.count;
    case 3: return &v.angle;
    case 4: return &v.choice;
    case 5: return &v.flag;
    default: return nullptr;
  }
}

class PanelLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_.title = "Small panel";
    // The list order matters: controls outside groups are laid out in this order. The choice is an
    // "iPopChoice" as a control but an "integer" as a value, so its kind has to come from the
    // first list.
    panel_.controls = {{1, "--switch--", "integer"}, {9, "Go", "vButton"}, {2, "Count", "integer"},
                       {3, "Angle", "angle"},        {4, "Kind", "iPopChoice"}, {5, "Flag", "iBoolean"}};
    panel_.values = {{1, "--switch--", "integer"}, {9, "Go", "vButton"}, {2, "Count", "integer"},
                     {3, "Angle", "angle"},        {4, "Kind", "integer"}, {5, "Flag", "iBoolean"}};
    panel_.get = &get;
    // This pointer comes back as the data argument of get.
    panel_.userData[0] = &values_;
    // Group 21 is a tab, group 22 belongs to no tab set; 22 is listed first.
    panel_.groups = {{22, {5}}, {21, {3, 2}}};
    // Tab set 20 holds group 21 alone, which leaves group 22 free.
    panel_.tabs = {{20, {21}}};
    panel_.labels = {{21, "Main"}, {22, "Extra"}};
    panel_.dividersAfter = {9, 3};
    panel_.choices[4] = {"low", "high"};
    panel_.ranges[2] = {1, 10, 1};
    panel_.ranges[3] = {0, 90, 5};  // an angle slider's ends are degrees
    // Control 1 governs the rule; the targets mix a group, 21, with a single control, 4.
    panel_.enableRules = {{1, "Switched off.", {21, 4}}};
    // The parser keeps this code among the other hints, so the layout has to look for it there.
    // Its first argument is the hidden control's id.
    panel_.otherHints = {{GC_HINT_UNSHOWN_CONTROL, {1, -1, 0}, {}}};
  }

  Values values_;
  PanelModel panel_;
};

TEST_F(PanelLayoutTest, ControlsOutsideGroupsComeFirstThenTabsThenFreeGroups) {
  const PanelLayout layout = layOutPanel(panel_);
  EXPECT_EQ(layout.title, "Small panel");
  // Groups 21 and 22 claim 3, 2 and 5, which leaves 1, 9 and 4 in the order of the control list.
  // The hidden control 1 is still laid out here; it is the text that drops it.
  EXPECT_THAT(ids(layout.outside), ElementsAre(1u, 9u, 4u));
  EXPECT_TRUE(layout.outside[1].dividerAfter);
  // The tab set's group comes first and the free group follows as a tab of its own, although the
  // model lists 22 before 21.
  ASSERT_EQ(layout.tabs.size(), 2u);
  EXPECT_EQ(layout.tabs[0].label, "Main");
  EXPECT_THAT(ids(layout.tabs[0].controls), ElementsAre(3u, 2u));  // the group's order, not the list's
  EXPECT_TRUE(layout.tabs[0].controls[0].dividerAfter);
  EXPECT_EQ(layout.tabs[1].label, "Extra");
  EXPECT_THAT(layout.unshown, ElementsAre(1u));
}

// Values and ranges in the panel's units, no line for the control users never
// see, the step only where it is not 1.
TEST_F(PanelLayoutTest, TheTextShowsValuesInDisplayUnitsAndTheEnableRule) {
  // The range of Count has step 1, so no step is printed; the angle's step of 5 is.
  EXPECT_EQ(panelText(panel_),
            "Small panel\n"
            "\n"
            "  Go                         (button)\n"
            "  " + std::string(60, '-') + "\n"
            "  Kind                       high             choices low | high\n"
            "\n"
            "[Main]\n"
            "  Angle                      45°              range 0 to 90°, step 5°\n"
            "  " + std::string(60, '-') + "\n"
            "  Count                      7                range 1 to 10\n"
            "\n"
            "[Extra]\n"
            "  Flag                       [ ]\n");
  // Given names add a column between label and value. The button has no name in the map, so its
  // column stays blank and the later columns still line up.
  EXPECT_THAT(panelText(panel_, {{2, "count"}, {4, "kind"}}),
            ::testing::StartsWith("Small panel\n"
            "\n"
            "  Go                                                (button)\n"
            "  " + std::string(60, '-') + "\n"
            "  Kind                       kind                   high             choices low | high\n"));

  // No new layout or parsing is needed: the next call reads the 0 through get. Disabling group 21
  // marks its tab heading and also the controls on it, such as Count.
  values_.active = 0;
  const std::string off = panelText(panel_);
  EXPECT_THAT(off, HasSubstr("Small panel\nSwitched off.\n"));
  EXPECT_THAT(off, HasSubstr("[Main]  (disabled)\n"));
  EXPECT_THAT(off, HasSubstr("Count                      7                range 1 to 10  (disabled)\n"));
  EXPECT_THAT(off, HasSubstr("Kind                       high             choices low | high  (disabled)\n"));
  EXPECT_THAT(off, HasSubstr("Flag                       [ ]\n"));  // not a target
  EXPECT_THAT(disablingMessages(panel_), ElementsAre("Switched off."));
}

// Angles turn from radians to degrees with six significant digits, 0.2 × 180 / π giving 11.4592,
// and negative zero loses its sign. Percentages are fractions times 100, so 2.5 is 250 %. A choice
// index outside 0 to 2 is printed as a number instead of reading past the three names. The float
// 0.1f widened to double still shows as 0.1, not its longer digits.
TEST(PanelDisplayTest, ValuesInThePanelsUnits) {
  const std::vector<std::string> choices = {"Skeleton", "Polygonal", "SubD"};
  const struct {
    DisplayKind kind;
    PanelNumber value;
    const char* text;
  } cases[] = {
      {DisplayKind::kInteger, std::int32_t{-3}, "-3"},
      {DisplayKind::kCheckBox, std::int32_t{1}, "[x]"},
      {DisplayKind::kCheckBox, std::int32_t{0}, "[ ]"},
      {DisplayKind::kChoice, std::int32_t{2}, "SubD"},
      {DisplayKind::kChoice, std::int32_t{3}, "#3 (no such choice)"},
      {DisplayKind::kChoice, std::int32_t{-1}, "#-1 (no such choice)"},
      {DisplayKind::kPercent, 0.4, "40 %"},
      {DisplayKind::kPercent, 2.5, "250 %"},
      {DisplayKind::kAngle, 0.2, "11.4592°"},
      {DisplayKind::kAngle, -0.0, "0°"},
      {DisplayKind::kDistance, 0.03, "0.03 m"},
      {DisplayKind::kFloat, static_cast<double>(0.1f), "0.1"},
      {DisplayKind::kFloat, 1e30, "1e+30"},
      {DisplayKind::kFloat, std::nan(""), "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(displayText(c.kind, c.value, choices), c.text);
  }
}

TEST_F(PanelLayoutTest, ButtonsAreFoundByLabel) {
  // "Count" exists as a label but belongs to an integer control, so the search must refuse it; the
  // message names the buttons there are.
  EXPECT_EQ(buttonNamed(panel_, "Go"), 9u);
  EXPECT_THAT([&] { buttonNamed(panel_, "Count"); },
              ::testing::ThrowsMessage<ModelerError>("the panel has no button \"Count\" (its buttons: \"Go\")"));
}

#ifdef GC_PLUGIN_PATH
// The tool's own panel: every one of its 48 controls in one place.
TEST(PanelLayoutPlugInTest, EveryControlOfTheToolIsLaidOutOnceOnItsTab) {
  std::ostringstream messages;
  Host host({&messages, &messages, false});
  const LoadedModule module = LoadedModule::open(GC_PLUGIN_PATH);
  // The session is given the host and the module, so both are declared before it and are destroyed
  // after it.
  ToolSession session(host, module);
  // Held by reference, so the checks after the drop event see the session's current panel.
  const PanelModel& panel = session.panel();
  const PanelLayout layout = layOutPanel(panel);

  EXPECT_EQ(layout.title, "Vantor's Grovecraft 1.5");
  EXPECT_THAT(ids(layout.outside), ElementsAre(32769u, 32800u, 32792u, 32798u, 32799u, 32791u));
  EXPECT_THAT(layout.unshown, ElementsAre(32791u));
  ASSERT_EQ(layout.tabs.size(), 3u);
  EXPECT_EQ(layout.tabs[0].label, "Tree");
  EXPECT_EQ(layout.tabs[1].label, "Twig");
  EXPECT_EQ(layout.tabs[2].label, "Advanced");
  EXPECT_THAT(ids(layout.tabs[1].controls), ElementsAre(32823u, 32818u, 32819u, 32821u, 32822u, 32820u, 32824u));
  EXPECT_EQ(layout.tabs[0].controls.size(), 20u);
  EXPECT_EQ(layout.tabs[2].controls.size(), 15u);

  // The ids are gathered in a vector, which keeps duplicates, and then in a set, which does not.
  // Equal sizes of 48 mean no control is laid out twice: 6 outside plus 20, 7 and 15 on the tabs.
  std::vector<ControlId> all = ids(layout.outside);
  for (const PanelTab& tab : layout.tabs) {
    for (ControlId id : ids(tab.controls)) all.push_back(id);
  }
  std::set<ControlId> unique(all.begin(), all.end());
  EXPECT_EQ(all.size(), 48u);
  EXPECT_EQ(unique.size(), 48u);
  for (const PanelControl& control : panel.controls) EXPECT_TRUE(unique.contains(control.id)) << control.label;

  const std::string text = panelText(panel);
  // This must come before the drop event, which disables most of the panel.
  EXPECT_THAT(text, Not(HasSubstr("(disabled)")));
  EXPECT_THAT(text, HasSubstr("  Branch crookedness         11.4592°         range 0 to 45°\n"));
  EXPECT_THAT(text, HasSubstr("  Tree center                40 %             range -100 to 200 %\n"));
  EXPECT_THAT(text, Not(HasSubstr("--hidden--")));

  // Dropped: the three tabs, "Refresh", "Render Type" and "Add Preset" are
  // off; "About" and "Presets" stay usable.
  session.event(GC_EVENT_DROP);
  std::vector<ControlId> disabled;
  for (ControlId id : all) {
    if (!isEnabled(panel, id)) disabled.push_back(id);
  }
  // The three tabs' 42 controls and three of those outside make 45, so 3 of the 48 stay enabled.
  EXPECT_EQ(disabled.size(), 20u + 7u + 15u + 3u);
  EXPECT_TRUE(isEnabled(panel, 32769));
  EXPECT_TRUE(isEnabled(panel, 32798));
  EXPECT_FALSE(isEnabled(panel, 32799));
  // The rule's message is printed directly under the title.
  EXPECT_THAT(panelText(panel), HasSubstr("Vantor's Grovecraft 1.5\nTool is currently inactive.\n"));
}
#endif

}  // namespace
}  // namespace gc::modeler
