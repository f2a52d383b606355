/*
 * Feeds hand-built hint arrays to parseHints and checks the PanelModel it fills. A hint array is a
 * flat run of words: a code, a number of fixed words that depends on the code, and for some codes
 * a list closed by 0. Nothing marks where the next hint starts, so a wrong count for one code
 * would shift the reading of those after it. The second test covers a repeated choice list.
 */
#include "modeler/panel_hints.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace gc::modeler {
namespace {

using ::testing::ElementsAre;

// The test compares the addresses of these two handlers and does not call them, so they have empty
// bodies.
void pressed(GCPanelID, int) {}
void destroyed(void*) {}

// Strings, string tables and handlers travel in the same integer array as ids and numbers, so each
// pointer is cast to a hint word.
GCPanelHint word(const void* p) { return reinterpret_cast<GCPanelHint>(p); }

TEST(PanelHintsTest, ReadsEachHintByItsArgumentCountAndList) {
  // The null ends the table; the model must hold the three strings before it.
  static const char* const kTypes[] = {"Skeleton", "Polygonal", "SubD", nullptr};
  const GCPanelHint hints[] = {
      GC_HINT_LABEL, 0, word("Panel title"), 0,
      GC_HINT_DIVIDER_AFTER, 1, 0,  // an empty list
      GC_HINT_GROUP, 10, 2, 3, 4, 0,
      GC_HINT_LABEL, 10, word("Tree"), 0,
      GC_HINT_TABS, 20, 10, 0,
      GC_HINT_CHOICE_LIST, 5, word(kTypes), 0,
      GC_HINT_BUTTON_HANDLER, 1, word(reinterpret_cast<const void*>(&pressed)),
      GC_HINT_DESTROY_HANDLER, word(reinterpret_cast<const void*>(&destroyed)), 0,
      GC_HINT_RANGE, 2, -1000, 1000, 1,
      // A code the model does not know: two fixed words and a list.
      0x3D0F0082, 7, -1, 8, 9, 0,
      GC_HINT_ENABLE_MESSAGE, 6, word("Tool is currently inactive."), 0, 0, 10, 5, 0,
      GC_HINT_UNSHOWN_CONTROL, 6, -1, 0, 0,  // bit 7 set: three words and an empty list
      GC_HINT_END};
  PanelModel panel;
  parseHints(hints, panel);

  // A label given for id 0 becomes the panel's title, while the one for id 10 goes into labels.
  EXPECT_EQ(panel.title, "Panel title");
  EXPECT_THAT(panel.dividersAfter, ElementsAre(1u));
  ASSERT_EQ(panel.groups.size(), 1u);
  EXPECT_EQ(panel.groups[0].id, 10u);
  EXPECT_THAT(panel.groups[0].members, ElementsAre(2u, 3u, 4u));
  EXPECT_EQ(panel.labels.at(10), "Tree");
  ASSERT_EQ(panel.tabs.size(), 1u);
  EXPECT_THAT(panel.tabs[0].members, ElementsAre(10u));
  EXPECT_THAT(panel.choices.at(5), ElementsAre("Skeleton", "Polygonal", "SubD"));
  EXPECT_EQ(panel.buttons.at(1), &pressed);
  EXPECT_EQ(panel.destroyHandler, &destroyed);
  EXPECT_EQ(panel.ranges.at(2).minimum, -1000);
  EXPECT_EQ(panel.ranges.at(2).maximum, 1000);
  EXPECT_EQ(panel.ranges.at(2).step, 1);
  ASSERT_EQ(panel.enableRules.size(), 1u);
  EXPECT_EQ(panel.enableRules[0].control, 6u);
  EXPECT_EQ(panel.enableRules[0].message, "Tool is currently inactive.");
  EXPECT_THAT(panel.enableRules[0].targets, ElementsAre(10u, 5u));
  // Unknown codes are kept whole, and parsing stays in step after them.
  ASSERT_EQ(panel.otherHints.size(), 2u);
  EXPECT_EQ(panel.otherHints[0].code, 0x3D0F0082);
  EXPECT_THAT(panel.otherHints[0].arguments, ElementsAre(7, -1));
  EXPECT_THAT(panel.otherHints[0].list, ElementsAre(8, 9));
  EXPECT_EQ(panel.otherHints[1].code, GC_HINT_UNSHOWN_CONTROL);
  EXPECT_THAT(panel.otherHints[1].arguments, ElementsAre(6, -1, 0));
  EXPECT_TRUE(panel.otherHints[1].list.empty());
}

// Replaced, not appended: control 5 ends with "c" alone, not "a", "b", "c".
TEST(PanelHintsTest, ALaterChoiceListReplacesAnEarlierOne) {
  static const char* const kFirst[] = {"a", "b", nullptr};
  static const char* const kSecond[] = {"c", nullptr};
  const GCPanelHint hints[] = {GC_HINT_CHOICE_LIST, 5, word(kFirst), 0, GC_HINT_CHOICE_LIST, 5, word(kSecond), 0,
                               GC_HINT_END};
  PanelModel panel;
  parseHints(hints, panel);
  EXPECT_THAT(panel.choices.at(5), ElementsAre("c"));
}

}  // namespace
}  // namespace gc::modeler
