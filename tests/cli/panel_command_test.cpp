/*
 * Runs the `panel` command in process on the module at GC_PLUGIN_PATH and checks its status,
 * printed text and error text. A test hands its options to panel(), which adds the fixed words and
 * captures both streams. Tests about layout then send the text through parse(), which sorts lines
 * by their first characters, and read names with label(); the others compare whole lines or
 * messages. The tests are built only where GC_PLUGIN_PATH is defined.
 */
#include "cli/panel_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/grow_command.h"

namespace gc::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

#ifdef GC_PLUGIN_PATH

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// The arguments are taken by value because the fixed words go in front of them, so the options a
// test gives come last, after the module path.
CommandRun panel(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"grovecraft", "panel", "--module", GC_PLUGIN_PATH});
  std::vector<const char*> argv;
  // These pointers refer to the strings inside arguments, so that vector must not change between
  // here and the end of the run.
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), nullptr, out, err, false);
  return {status, out.str(), err.str()};
}

// The printed panel, cut into its sections: the part before the first tab
// (title and controls outside the tabs), then one per tab; dividers dropped.
struct PrintedPanel {
  std::vector<std::string> head;
  // The header lines are kept whole, so a trailing "(disabled)" stays visible to the tests.
  std::vector<std::string> tabs;
  std::vector<std::vector<std::string>> controls;  // [0] outside the tabs, then one per tab
};

PrintedPanel parse(const std::string& text) {
  PrintedPanel printed;
  // The group for controls outside the tabs must exist before the first line is read, because
  // back() on an empty vector is undefined.
  printed.controls.emplace_back();
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Dividers also begin with two spaces, so they must be dropped before the test for control
    // lines, or they would be counted as controls.
    if (line.empty() || line.starts_with("  --------")) continue;
    if (line.starts_with("[")) {
      printed.tabs.push_back(line);
      // A new group opens with each header, so controls has one entry more than tabs and the
      // controls of tabs[k] are in controls[k + 1].
      printed.controls.emplace_back();
    } else if (line.starts_with("  ")) {
      printed.controls.back().push_back(line);
    } else {
      printed.head.push_back(line);
    }
  }
  return printed;
}

// Cuts the name column out of a control line: skips the two-space indent, takes up to 26
// characters and strips the padding, so "  Branches                   branches" gives "Branches".
// The line needs at least two characters, since substr throws when it starts past the end; lines
// that parse() files as controls begin with two spaces.
std::string label(const std::string& line) {
  std::string text = line.substr(2, 26);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Every control a user sees, with its field name; the tool's internal
// switch, which the host never draws, is left out.
TEST(PanelCommandTest, ShowsTheFortySevenVisibleControlsOnTheirTabs) {
  const CommandRun r = panel({});
  ASSERT_EQ(r.status, 0) << r.err;
  const PrintedPanel printed = parse(r.out);
  EXPECT_THAT(printed.head, ElementsAre("Vantor's Grovecraft 1.5"));
  EXPECT_THAT(printed.tabs, ElementsAre("[Tree]", "[Twig]", "[Advanced]"));
  // One group outside the tabs plus three tabs; stopping here on a mismatch protects the indexes 1
  // to 3 used below.
  ASSERT_EQ(printed.controls.size(), 4u);

  std::vector<std::string> outside;
  for (const std::string& line : printed.controls[0]) outside.push_back(label(line));
  EXPECT_THAT(outside, ElementsAre("About", "Refresh", "Render Type", "Presets", "Add Preset"));
  EXPECT_THAT(r.out, Not(HasSubstr("--hidden--")));
  EXPECT_EQ(printed.controls[1].front(),
            "  Branches                   branches               150              range 1 to 2000");
  std::vector<std::string> twig;
  for (const std::string& line : printed.controls[2]) twig.push_back(label(line));
  // Two controls share the label "Fixed length", so a label alone does not identify a field and
  // both must appear in the list.
  EXPECT_THAT(twig, ElementsAre("Type", "Range", "Coverage", "Segments", "Fixed length", "Length", "Fixed length"));
  EXPECT_EQ(printed.controls[1].size(), 20u);
  EXPECT_EQ(printed.controls[3].size(), 15u);
  EXPECT_EQ(label(printed.controls[1].front()), "Branches");
  EXPECT_EQ(label(printed.controls[1].back()), "Random seed");
  EXPECT_EQ(label(printed.controls[3].back()), "WG Thick max");
  EXPECT_THAT(r.out, Not(HasSubstr("(disabled)")));
  // Four dividers on the Tree tab, five on Advanced, one after "About".
  std::size_t dividers = 0;
  // The pattern needs the two leading spaces, so a long row of dashes matches once even though the
  // search resumes one character further on.
  for (std::size_t at = r.out.find("  ----"); at != std::string::npos; at = r.out.find("  ----", at + 1)) ++dividers;
  EXPECT_EQ(dividers, 10u);
}

TEST(PanelCommandTest, ValuesShowInDisplayUnitsAfterTheEdits) {
  // Edits may carry units: 30deg is shown as 30° and 55% as 55 %. The value 1 for branches lies
  // inside its printed range of 1 to 2000, yet the panel shows 2, so that change does not come
  // from the range limit.
  const CommandRun r = panel({"--set", "branchCrookedness=30deg", "--set", "treeCenter=55%", "--set",
                              "twigType=random", "--set", "sortBranches=1", "--set", "branches=1", "--set",
                              "twigFixedLengthValue=0.5"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each expected text ends in a line break, so nothing such as "(disabled)" may follow the value.
  // Refresh is not edited and shows the value the panel starts with.
  for (const char* line : {"  Branch crookedness         branchCrookedness      30°              range 0 to 45°\n",
                           "  Tree center                treeCenter             55 %             range -100 to 200 %\n",
                           "  Type                       twigType               random           choices off | up | "
                           "down | horizontal | branch | random | side\n",
                           "  Sort branches              sortBranches           [x]\n",
                           "  Branches                   branches               2                range 1 to 2000\n",  // the set rule
                           "  Fixed length               twigFixedLengthValue   0.5 m            range 0 to 1 m\n",
                           "  Fixed length               twigFixedLength        [x]\n",
                           "  Refresh                    refreshMode            Manual           choices Manual | "
                           "RealTime\n"}) {
    EXPECT_THAT(r.out, HasSubstr(line));
  }
}

TEST(PanelCommandTest, AnInactiveToolDisablesTheTabsTheMainChoicesAndAddPreset) {
  const CommandRun r = panel({"--inactive"});
  ASSERT_EQ(r.status, 0) << r.err;
  const PrintedPanel printed = parse(r.out);
  EXPECT_THAT(printed.head, ElementsAre("Vantor's Grovecraft 1.5", "Tool is currently inactive."));
  EXPECT_THAT(printed.tabs, ElementsAre("[Tree]  (disabled)", "[Twig]  (disabled)", "[Advanced]  (disabled)"));
  std::vector<std::string> disabledOutside;
  for (const std::string& line : printed.controls[0]) {
    if (line.find("(disabled)") != std::string::npos) disabledOutside.push_back(label(line));
  }
  // "About" and "Presets" are missing from this list because they stay usable while the tool is
  // inactive.
  EXPECT_THAT(disabledOutside, ElementsAre("Refresh", "Render Type", "Add Preset"));
  // Group 0 is skipped because it mixes enabled and disabled controls; inside the tabs each line
  // must be marked.
  for (std::size_t tab = 1; tab < printed.controls.size(); ++tab) {
    for (const std::string& line : printed.controls[tab]) EXPECT_THAT(line, HasSubstr("(disabled)"));
  }

  // A refused press fails the whole command: the reason goes to the error stream and no panel is
  // printed.
  const CommandRun press = panel({"--inactive", "--press", "Add Preset"});
  EXPECT_EQ(press.status, kExitBadInput);
  EXPECT_EQ(press.err, "grovecraft: the button \"Add Preset\" is disabled (Tool is currently inactive.)\n");
  EXPECT_EQ(press.out, "");
}

TEST(PanelCommandTest, PressingAButtonShowsWhatItShows) {
  const CommandRun about = panel({"--press", "About"});
  ASSERT_EQ(about.status, 0) << about.err;
  // The text of the button comes first and the panel follows it, which is why the title line ends
  // this prefix.
  EXPECT_THAT(about.out, StartsWith("Grovecraft 1.5\nGrows a tree from the polygons in the background layer.\n"
                                    "Vantor's Grovecraft 1.5\n"));
  // "Presets" only opens the shelf; before a build "Add Preset" adds nothing.
  EXPECT_EQ(panel({"--press", "Presets", "--press", "Add Preset", "--press", "Presets"}).status, 0);

  // "Branches" is the label of a number control, so it exists on the panel but cannot be pressed;
  // the message lists the names that can.
  const CommandRun unknown = panel({"--press", "Branches"});
  EXPECT_EQ(unknown.status, kExitBadInput);
  EXPECT_EQ(unknown.err,
            "grovecraft: the panel has no button \"Branches\" (its buttons: \"About\", \"Presets\", \"Add Preset\")\n");
  EXPECT_EQ(panel({"--set", "branches=many"}).status, kExitBadInput);
}

#endif

}  // namespace
}  // namespace gc::cli
