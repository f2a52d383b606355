/*
 * Drives the tool panel through a fake host that records what it is handed: the control and
 * description tables, the flat hint array and the get and set callbacks. The fixture creates a
 * panel over a fresh record. The tests then play the host, calling those callbacks with control
 * ids and reading the record's fields to see the effect. parseHints cuts the hint array into
 * separate hints, which the layout test checks by position and the About test uses to find a
 * handler. The module keeps its panel between calls, so the fixture destroys it after each test.
 */
#include "panel/tool_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panel/panel_controls.h"
#include "panel/preset_shelf.h"
#include "panel/fake_panel_host.h"
#include "record/tool_instance.h"

namespace gc {
namespace {

using testing::FakePanelHost;

// One hint as the host parses it: the code, its fixed arguments, and the
// 0-terminated list when the code has one.
struct ParsedHint {
  GCPanelHint code;
  std::vector<GCPanelHint> fixed;
  std::vector<GCPanelHint> list;
};

// Parses a hint array by the code rule; fails the test on a missing end
// instead of reading on for ever.
std::vector<ParsedHint> parseHints(const GCPanelHint* words) {
  std::vector<ParsedHint> hints;
  size_t i = 0;
  constexpr size_t kLimit = 2000;
  while (i < kLimit && words[i] != GC_HINT_END) {
    // The code must be read first because it alone tells how many words follow. Fixed arguments
    // can be 0 themselves: the title's are 0, a text pointer and 0, so splitting the array at
    // zeros would cut that hint apart.
    ParsedHint h{words[i++], {}, {}};
    for (int k = 0; k < GC_HINT_FIXED_ARGS(h.code); ++k) h.fixed.push_back(words[i++]);
    if (GC_HINT_HAS_LIST(h.code)) {
      while (i < kLimit && words[i] != 0) h.list.push_back(words[i++]);
      // Steps over the list's closing 0, so that the next round starts on a code.
      ++i;
    }
    hints.push_back(h);
  }
  // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
  // that returns a vector.
  EXPECT_LT(i, kLimit) << "hint list has no end";
  return hints;
}

// Text travels in the hint array as a pointer stored in an integer word. The word must hold a
// valid C string; the characters are copied out.
std::string text(GCPanelHint word) { return reinterpret_cast<const char*>(word); }

// Reads a word that points to an array of C strings. The array has no count, so the null pointer
// after the last string is what ends the loop.
std::vector<std::string> choices(GCPanelHint word) {
  std::vector<std::string> out;
  for (const char* const* s = reinterpret_cast<const char* const*>(word); *s; ++s) out.emplace_back(*s);
  return out;
}

// Converts control ids to the hint word type, so that a whole parsed list can be compared with one
// vector.
std::vector<GCPanelHint> ids(std::initializer_list<unsigned long> list) {
  std::vector<GCPanelHint> out;
  for (unsigned long id : list) out.push_back(static_cast<GCPanelHint>(id));
  return out;
}

class ToolPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = kDefaultToolInstance;
    // The default is 0. Starting from 1 lets a stray write of 0 to the hidden control be noticed.
    instance.active = 1;
  }
  // Runs after tests that made no panel and after one that already destroyed its own, so the
  // destroy call has to cope with both. Without it the module would carry a kept panel into the
  // next test.
  void TearDown() override { destroyToolPanel(nullptr); }

  // Creates the panel and checks the host got everything it needs.
  void createPanel() {
    ASSERT_EQ(createToolPanel(instance), host.panelHandle());
    ASSERT_NE(host.hints, nullptr);
    ASSERT_NE(host.get, nullptr);
    ASSERT_NE(host.set, nullptr);
  }

  // The callback receives only an address, so the type behind it must fit the control: 32 bits for
  // integer controls, and a double for real ones, as in setReal. The parameter lives just for the
  // duration of the call.
  int setInteger(unsigned long id, std::int32_t value) { return host.set(host.userData, id, &value); }
  int setReal(unsigned long id, double value) { return host.set(host.userData, id, &value); }
  // Dereferences the result at once, so use it only for ids that have a value. For buttons and
  // unknown ids get returns null, and those are checked through host.get directly.
  std::int32_t getInteger(unsigned long id) { return *static_cast<std::int32_t*>(host.get(host.userData, id)); }

  FakePanelHost host;
  ToolInstance instance{};
  LastGrowth scene;
};

TEST_F(ToolPanelTest, CreatesAViewPanelAndHandsOverControlsHintsValuesAndTheRecord) {
  createPanel();
  EXPECT_EQ(host.panelKind, GC_PANEL_VIEW);
  EXPECT_EQ(host.controls, panelControls());
  EXPECT_EQ(host.description, panelDescription());
  EXPECT_EQ(host.hintId, 0u);
  // The host's user data is the record itself, not a copy. This is why later tests can set through
  // the callback and look at instance.
  EXPECT_EQ(host.userData, &instance);
}

// With no panel kept, a refresh must end before it reaches the host, so the counter stays at 0.
TEST_F(ToolPanelTest, NoPanelFromTheHostGivesNoneAndNothingToRefresh) {
  host.givePanel = false;
  EXPECT_EQ(createToolPanel(instance), nullptr);
  refreshToolPanel();
  EXPECT_EQ(host.refreshes, 0);
}

TEST_F(ToolPanelTest, RefreshReachesTheKeptPanelUntilItIsDestroyed) {
  createPanel();
  // The subscription has to exist before the panel is destroyed, as the destroy call is also
  // expected to give the shelf's client back to the host.
  subscribePresetShelf(instance, scene);
  refreshToolPanel();
  EXPECT_EQ(host.refreshes, 1);

  destroyToolPanel(nullptr);
  ASSERT_EQ(host.unsubscribed.size(), 1u);
  EXPECT_EQ(host.unsubscribed[0], FakePanelHost::clientHandle(1));
  refreshToolPanel();
  // Still 1 and not 2: the second refresh finds no panel to pass on.
  EXPECT_EQ(host.refreshes, 1);
}

TEST(PanelControls, FortyEightControlsInOrderWithTheirValueDescription) {
  const GCPanelControl* controls = panelControls();
  const GCPanelDataDesc* description = panelDescription();
  int count = 0;
  while (controls[count].id != 0) ++count;
  // An ASSERT, because the table below indexes up to position 47 and a shorter array would be read
  // past its end.
  ASSERT_EQ(count, kPanelControlCount);
  EXPECT_EQ(controls[count].label, nullptr);
  EXPECT_EQ(description[count].id, 0u);

  struct Expected {
    int position;
    unsigned long id;
    const char* label;
    const char* controlClass;
    const char* name;
    const char* dataType;
  };
  // Samples from the start, middle and end, including the rows where the two tables differ:
  // "iPopChoice" controls hold an "integer", and 32779 is labelled "Branch tip jitter" but
  // described as "Tips jitter".
  const Expected table[] = {
      {0, 32769, "About", "vButton", "About", "vButton"},
      {1, 32800, "Refresh", "iPopChoice", "Refresh", "integer"},
      {6, 32779, "Branch tip jitter", "distance", "Tips jitter", "distance"},
      {23, 32792, "Render Type", "iPopChoice", "Render Type", "integer"},
      {26, 32795, "Assign Range Weight Map", "iBoolean", "Assign Range Weight Map", "iBoolean"},
      {33, 32791, "--hidden--", "integer", "--hidden--", "integer"},
      {40, 32821, "Segments", "integer", "Segments", "integer"},
      {43, 32824, "Fixed length", "distance", "Fixed length", "distance"},
      {47, 32829, "Trunk influence", "iPopChoice", "Trunk influence", "integer"},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.label);
    const GCPanelControl& c = controls[e.position];
    const GCPanelDataDesc& d = description[e.position];
    EXPECT_EQ(c.id, e.id);
    EXPECT_STREQ(c.label, e.label);
    EXPECT_STREQ(c.controlClass, e.controlClass);
    EXPECT_EQ(d.id, e.id);
    EXPECT_STREQ(d.name, e.name);
    EXPECT_STREQ(d.dataType, e.dataType);
  }
  // Every other entry describes its value by its label and class.
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(description[i].id, controls[i].id);
    // Its description has a name of its own, which the table above has already checked along with
    // its type.
    if (controls[i].id == 32779) continue;
    EXPECT_STREQ(description[i].name, controls[i].label);
    // A choice control's class names the widget while its value is a plain integer, so the class
    // and the data type are not expected to match.
    if (std::string(controls[i].controlClass) != "iPopChoice") {
      EXPECT_STREQ(description[i].dataType, controls[i].controlClass) << controls[i].label;
    }
  }
}

TEST_F(ToolPanelTest, HintsFollowTheLayoutInOrder) {
  createPanel();
  const std::vector<ParsedHint> hints = parseHints(host.hints);

  std::vector<GCPanelHint> codes;
  for (const ParsedHint& h : hints) codes.push_back(h.code);
  // The codes fix the positions used below: 0 to 17 are the labels, dividers, groups and tabs, 18
  // to 22 the choice lists, 23 to 25 the buttons, 26 the destroy handler, 27 to 57 the ranges, and
  // 58 and 59 the rules for the hidden control. A hint added in between shifts the later numbers.
  std::vector<GCPanelHint> expected = {GC_HINT_LABEL, GC_HINT_DIVIDER_AFTER, GC_HINT_GROUP, GC_HINT_LABEL};
  expected.insert(expected.end(), 4, GC_HINT_DIVIDER_AFTER);
  expected.insert(expected.end(), {GC_HINT_GROUP, GC_HINT_LABEL, GC_HINT_GROUP, GC_HINT_LABEL});
  expected.insert(expected.end(), 5, GC_HINT_DIVIDER_AFTER);
  expected.push_back(GC_HINT_TABS);
  expected.insert(expected.end(), 5, GC_HINT_CHOICE_LIST);
  expected.insert(expected.end(), 3, GC_HINT_BUTTON_HANDLER);
  expected.push_back(GC_HINT_DESTROY_HANDLER);
  expected.insert(expected.end(), 31, GC_HINT_RANGE);
  expected.insert(expected.end(), {GC_HINT_ENABLE_MESSAGE, GC_HINT_UNSHOWN_CONTROL});
  // Stops the test on a mismatch, so the fixed indices up to 59 below are known to exist.
  ASSERT_EQ(codes, expected);

  // Title.
  EXPECT_EQ(hints[0].fixed[0], 0);
  EXPECT_EQ(text(hints[0].fixed[1]), "Vantor's Grovecraft 1.5");
  EXPECT_EQ(hints[0].fixed[2], 0);
  EXPECT_EQ(hints[1].fixed, ids({32769}));
  EXPECT_TRUE(hints[1].list.empty());

  // The three groups, their labels, and the tab set.
  EXPECT_EQ(hints[2].fixed, ids({32807}));
  EXPECT_EQ(hints[2].list, ids({32770, 32771, 32813, 32777, 32814, 32780, 32775, 32817, 32779, 32778, 32826, 32772,
                                32829, 32811, 32816, 32828, 32776, 32827, 32805, 32786}));
  EXPECT_EQ(text(hints[3].fixed[1]), "Tree");
  EXPECT_EQ(hints[8].list, ids({32823, 32818, 32819, 32821, 32822, 32820, 32824}));
  EXPECT_EQ(text(hints[9].fixed[1]), "Twig");
  EXPECT_EQ(hints[10].list.size(), 15u);
  EXPECT_EQ(hints[10].list.front(), 32794);
  EXPECT_EQ(hints[10].list.back(), 32797);
  EXPECT_EQ(text(hints[11].fixed[1]), "Advanced");
  EXPECT_EQ(hints[12].fixed, ids({32793}));
  EXPECT_EQ(hints[16].fixed, ids({32815}));
  EXPECT_EQ(hints[17].fixed, ids({32806}));
  EXPECT_EQ(hints[17].list, ids({32807, 32825, 32808}));

  // Choice lists: one null-terminated array of strings, then the hint's 0.
  EXPECT_EQ(hints[18].fixed[0], 32792);
  EXPECT_EQ(choices(hints[18].fixed[1]), (std::vector<std::string>{"Skeleton", "Polygonal", "SubD"}));
  EXPECT_EQ(hints[18].fixed[2], 0);
  EXPECT_EQ(choices(hints[19].fixed[1]), (std::vector<std::string>{"Manual", "RealTime"}));
  EXPECT_EQ(choices(hints[20].fixed[1]),
            (std::vector<std::string>{"off", "up", "down", "horizontal", "branch", "random", "side"}));
  EXPECT_EQ(choices(hints[21].fixed[1]), (std::vector<std::string>{"thick", "thin"}));
  EXPECT_EQ(choices(hints[22].fixed[1]), (std::vector<std::string>{"off", "on", "fade"}));

  // Handlers.
  EXPECT_EQ(hints[23].fixed[0], 32769);
  EXPECT_EQ(hints[24].fixed[0], 32798);
  EXPECT_EQ(hints[25].fixed[0], 32799);
  // The handler is stored as a word, so the function's address is cast the same way before
  // comparing.
  EXPECT_EQ(hints[26].fixed[0], reinterpret_cast<GCPanelHint>(&destroyToolPanel));
  EXPECT_EQ(hints[26].fixed[1], 0);

  // Ranges in their order, first and last, and one with negative bounds.
  EXPECT_EQ(hints[27].fixed, (std::vector<GCPanelHint>{32770, 1, 2000, 1}));
  EXPECT_EQ(hints[31].fixed, (std::vector<GCPanelHint>{32777, -1, 2, 1}));
  EXPECT_EQ(hints[36].fixed, (std::vector<GCPanelHint>{32786, -1000, 1000, 1}));
  EXPECT_EQ(hints[57].fixed, (std::vector<GCPanelHint>{32824, 0, 1, 1}));

  // The enable rule hangs on "--hidden--".
  const ParsedHint& enable = hints[58];
  EXPECT_EQ(enable.fixed[0], 32791);
  EXPECT_EQ(text(enable.fixed[1]), "Tool is currently inactive.");
  EXPECT_EQ(enable.fixed[2], 0);
  EXPECT_EQ(enable.fixed[3], 0);
  EXPECT_EQ(enable.list, ids({32807, 32825, 32808, 32800, 32792, 32799}));
  EXPECT_EQ(hints[59].fixed, (std::vector<GCPanelHint>{32791, -1, 0}));
  EXPECT_TRUE(hints[59].list.empty());
}

TEST_F(ToolPanelTest, AboutShowsTheToolsNameAndPurpose) {
  createPanel();
  const std::vector<ParsedHint> hints = parseHints(host.hints);
  // Position 23 is the first button handler, as the layout test establishes. Its second word is
  // turned back into a function and called with the panel and the button's id, as a click would
  // do.
  auto about = reinterpret_cast<GCPanelButtonFunc>(hints[23].fixed[1]);
  about(host.panelHandle(), 32769);
  ASSERT_EQ(host.infos.size(), 1u);
  EXPECT_EQ(host.infos[0].first, "Grovecraft 1.5");
  EXPECT_FALSE(host.infos[0].second.empty());
}

TEST_F(ToolPanelTest, SetStoresByTheRecordsRulesNotTheRangeHints) {
  createPanel();
  // The hint for this control spans 1 to 2000, yet 3000 is kept and 1 is raised to 2. The hint
  // describes the slider; the record's own rule decides what is stored.
  EXPECT_EQ(setInteger(32770, 3000), GC_PANEL_SET_REFRESH);
  EXPECT_EQ(instance.branches, 3000);
  EXPECT_EQ(instance.dirty, 1);
  EXPECT_EQ(setInteger(32770, 1), GC_PANEL_SET_REFRESH);
  EXPECT_EQ(instance.branches, 2);
  EXPECT_EQ(setReal(32788, 1.5), GC_PANEL_SET_REFRESH);
  EXPECT_EQ(instance.lastForkDistance, 1.0);
  // Reads back the corrected 2, not the 1 that was given.
  EXPECT_EQ(getInteger(32770), 2);
}

TEST_F(ToolPanelTest, HiddenControlAndButtonsCannotBeSet) {
  createPanel();
  for (unsigned long id : {32791ul, 32769ul, 32798ul, 32799ul, 12345ul}) {
    SCOPED_TRACE(id);
    // Taken anew for each id, so a failure points at the id that caused the change.
    const ToolInstance before = instance;
    EXPECT_EQ(setInteger(id, 0), GC_PANEL_SET_UNCHANGED);
    EXPECT_EQ(instance.active, before.active);
    EXPECT_EQ(instance.dirty, before.dirty);
    EXPECT_EQ(instance.testState, before.testState);
  }
  // The hidden control refuses writes but can still be read, and gives the record's active field.
  EXPECT_EQ(getInteger(32791), 1);
  EXPECT_EQ(host.get(host.userData, 32769), nullptr);
  EXPECT_EQ(host.get(host.userData, 12345), nullptr);
}

TEST_F(ToolPanelTest, WeightMapFlagsReachThePanelAsWholeIntegers) {
  createPanel();
  struct Case {
    std::int8_t range;
    std::int8_t thick;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{0, 0}, Case{1, 1}}) {
    instance.assignRangeWeightMap = c.range;
    instance.assignThickWeightMap = c.thick;
    // The record holds each flag in one byte while the panel reads 32 bits, so get must supply a
    // widened value. Both pointers are fetched before either is read: with storage shared by the
    // two controls, the case {0, 1} would show 1 for both.
    const std::int32_t* range = static_cast<std::int32_t*>(host.get(host.userData, 32795));
    const std::int32_t* thick = static_cast<std::int32_t*>(host.get(host.userData, 32796));
    EXPECT_EQ(*range, c.range);
    EXPECT_EQ(*thick, c.thick);
  }
  // 256 is 0x100, whose low byte is 0, so a nonzero input ends up as a cleared flag.
  EXPECT_EQ(setInteger(32795, 256), GC_PANEL_SET_REFRESH);
  EXPECT_EQ(instance.assignRangeWeightMap, 0);
  EXPECT_EQ(getInteger(32795), 0);
}

}  // namespace
}  // namespace gc
