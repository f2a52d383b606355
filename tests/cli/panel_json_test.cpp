/*
 * Checks the JSON form of the panel against the parameter table and the leaf settings of the
 * modeler. Each test gets a parsed document from jsonPanel(); allControls() flattens it into one
 * list and controlOf() picks a control by field name. The values in the document are in record
 * units, while ranges are in panel units, and a control's scale and setSuffix lead from one to the
 * other. The last test takes the leaf section and feeds its defaults, choices and range ends back
 * to the modeler.
 */
#include "cli/panel_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command_line.h"
#include "cli/parameter_table.h"
#include "modeler/leaf_settings.h"
#include "modeler/modeler_error.h"

namespace gc::cli {
namespace {

using ::testing::ElementsAre;

#ifdef GC_PLUGIN_PATH

// `grovecraft panel --json` with the arguments, its output parsed.
nlohmann::json jsonPanel(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"grovecraft", "panel", "--json", "--module", GC_PLUGIN_PATH});
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), nullptr, out, err, false);
  // EXPECT is used because ASSERT needs a function that returns void. If a failed run leaves no
  // valid JSON, the parse below throws and ends the test.
  EXPECT_EQ(status, 0) << err.str();
  return nlohmann::json::parse(out.str());
}

// Every control of the panel, outside the tabs first, in order.
std::vector<nlohmann::json> allControls(const nlohmann::json& panel) {
  // The controls are copied, so the list stays valid after the panel it came from is gone; callers
  // pass a temporary panel.
  std::vector<nlohmann::json> controls(panel["controls"].begin(), panel["controls"].end());
  for (const auto& tab : panel["tabs"]) controls.insert(controls.end(), tab["controls"].begin(), tab["controls"].end());
  return controls;
}

// Returns a reference into the given list, so the list must outlive it. The first match wins. A
// control whose field is not a string compares unequal and is passed over.
const nlohmann::json& controlOf(const std::vector<nlohmann::json>& controls, const std::string& field) {
  for (const auto& control : controls) {
    if (control["field"] == field) return control;
  }
  throw std::runtime_error("no control for " + field);
}

TEST(PanelJson, NamesEveryParameterOnceWithItsControl) {
  const auto controls = allControls(jsonPanel({}));
  // A multiset keeps duplicates, so a field named by two controls gives a count of 2 and fails; a
  // plain set would hide it.
  std::multiset<std::string> named;
  for (const auto& control : controls) {
    if (control["field"].is_string()) named.insert(control["field"].get<std::string>());
  }
  for (const ParameterField& field : parameterFields()) {
    EXPECT_EQ(named.count(std::string(field.name)), 1U) << field.name;
    const auto& control = controlOf(controls, std::string(field.name));
    EXPECT_EQ(control["id"], field.controlId) << field.name;
    EXPECT_EQ(control.contains("choices"), !field.choices.empty()) << field.name;
  }
  // Together with the count of 1 for each table field, equal totals prove that no control names a
  // field the table lacks.
  EXPECT_EQ(named.size(), parameterFields().size());
}

TEST(PanelJson, TabsAndOutsideControlsInThePanelsOrder) {
  const auto panel = jsonPanel({});
  std::vector<std::string> tabs;
  for (const auto& tab : panel["tabs"]) tabs.push_back(tab["label"]);
  EXPECT_THAT(tabs, ElementsAre("Tree", "Twig", "Advanced"));
  std::vector<std::string> outside;
  for (const auto& control : panel["controls"]) outside.push_back(control["label"]);
  // The JSON does list the hidden control, unlike the printed panel, and marks it with shown set
  // to false. It is the sixth entry, hence index 5 below.
  EXPECT_THAT(outside, ElementsAre("About", "Refresh", "Render Type", "Presets", "Add Preset", "--hidden--"));
  EXPECT_EQ(panel["controls"][0]["kind"], "button");
  EXPECT_TRUE(panel["controls"][0]["dividerAfter"].get<bool>());
  EXPECT_FALSE(panel["controls"][5]["shown"].get<bool>());
  EXPECT_EQ(panel["tabs"][0]["controls"][0]["field"], "branches");
}

// A panel value with the control's setSuffix, handed to --set, is the value
// the panel then holds (in record units); the default stays what it was.
TEST(PanelJson, PanelValuesWithTheirSuffixSetTheRecord) {
  struct Case {
    const char* field;
    double panelValue;
    double recordValue;
  };
  // Each row pairs a number as the panel shows it with the number the record holds: 35 percent is
  // 0.35, and 8 degrees is 8 * pi / 180, about 0.1396 radians. Counts, choices and switches are
  // the same in both.
  const Case cases[] = {
      {"branches", 300, 300},
      {"treeCenter", 35, 0.35},
      {"branchCrookedness", 8, 8 * std::numbers::pi / 180},
      {"branchThickness", 0.25, 0.25},
      {"renderType", 1, 1},
      {"sortBranches", 1, 1},
  };
  const auto defaults = allControls(jsonPanel({}));
  for (const Case& c : cases) {
    const auto& before = controlOf(defaults, c.field);
    std::ostringstream text;
    // The stream writes six significant digits by default, which is enough for these short
    // numbers; a longer case value would be rounded before the command saw it.
    text << c.field << '=' << c.panelValue << before["setSuffix"].get<std::string>();
    // The control is copied here because the list from allControls() is a temporary that ends with
    // this statement; a reference would dangle.
    const auto after = controlOf(allControls(jsonPanel({"--set", text.str()})), c.field);
    EXPECT_NEAR(after["value"].get<double>(), c.recordValue, 1e-12) << text.str();
    EXPECT_EQ(after["default"], before["default"]) << text.str();
    // The scale turns a record value back into a panel value: 0.35 has to give 35, so the scale
    // for treeCenter must be 100. The tolerance is wider than above because the products are
    // larger, up to 300.
    EXPECT_NEAR(after["value"].get<double>() * after["scale"].get<double>(), c.panelValue, 1e-9) << text.str();
  }
}

TEST(PanelJson, UnitsAndRangesInPanelUnits) {
  const auto controls = allControls(jsonPanel({}));
  struct Case {
    const char* field;
    const char* unit;
    double minimum;
    double maximum;
  };
  const Case cases[] = {
      {"treeCenter", "%", -100, 200},
      {"branchCrookedness", "°", 0, 45},
      {"twigFixedLengthValue", "m", 0, 1},
      {"branches", "", 1, 2000},
  };
  for (const Case& c : cases) {
    const auto& control = controlOf(controls, c.field);
    EXPECT_EQ(control["unit"], c.unit) << c.field;
    EXPECT_EQ(control["range"]["minimum"].get<double>(), c.minimum) << c.field;
    EXPECT_EQ(control["range"]["maximum"].get<double>(), c.maximum) << c.field;
  }
  // A field without limits has no range key at all, so a reader has to test for it first.
  EXPECT_FALSE(controlOf(controls, "branchThickness").contains("range"));
  // The default is in record units although the range above is in degrees: 0.2 radians is about
  // 11.5 degrees, inside 0 to 45.
  EXPECT_EQ(controlOf(controls, "branchCrookedness")["default"].get<double>(), 0.2);
}

TEST(PanelJson, InactiveToolDisablesTheTabsWithItsMessage) {
  const auto panel = jsonPanel({"--inactive"});
  EXPECT_THAT(panel["messages"], ElementsAre("Tool is currently inactive."));
  for (const auto& tab : panel["tabs"]) EXPECT_FALSE(tab["enabled"].get<bool>()) << tab["label"];
  // This control sits outside the tabs, so disabling the tabs alone would not cover it.
  EXPECT_FALSE(controlOf(allControls(panel), "renderType")["enabled"].get<bool>());
}

// The leaf section drives a host's leaf controls: every kind it lists has a
// default for every field, and those defaults, the range ends and the
// choices are values the command takes for that kind, while a step past an
// end is refused.
TEST(PanelJson, LeafSectionDescribesWhatTheCommandTakes) {
  const auto leaves = jsonPanel({})["leaves"];
  EXPECT_EQ(leaves["option"], "--leaves");
  EXPECT_EQ(leaves["textureOption"], "--leaf-texture");
  ASSERT_EQ(leaves["kinds"][0], "none");
  // The extra entry is "none", which comes first and has no preset behind it.
  ASSERT_EQ(leaves["kinds"].size(), modeler::leafPresets().size() + 1);
  ASSERT_EQ(leaves["fields"].size(), modeler::leafFields().size());
  for (const auto& field : leaves["fields"]) {
    const std::string name = field["field"];
    const std::string kind = field["kind"];
    EXPECT_FALSE(field["label"].get<std::string>().empty()) << name;
    EXPECT_EQ(kind == "choice", !field["choices"].empty()) << name;
    const double minimum = field["range"]["minimum"];
    const double maximum = field["range"]["maximum"];
    // Starts at 1 to skip "none", for which no preset is looked up.
    for (std::size_t k = 1; k < leaves["kinds"].size(); ++k) {
      const std::string leafKind = leaves["kinds"][k];
      const auto& value = field["defaults"][leafKind];
      modeler::LeafSettings settings = modeler::leafPreset(leafKind);
      const modeler::LeafField& own = *std::find_if(modeler::leafFields().begin(), modeler::leafFields().end(),
                                                    [&](const auto& f) { return name == f.name; });
      // The modeler's value is wrapped in JSON so that numbers and texts go through the same
      // comparison with the listed default.
      EXPECT_EQ(nlohmann::json(modeler::leafFieldValue(settings, own)), value) << name << " of " << leafKind;
      if (kind == "choice") {
        EXPECT_THAT(field["choices"], ::testing::Contains(value)) << name;
        for (const auto& choice : field["choices"]) EXPECT_NO_THROW(modeler::setLeafFieldValue(settings, name, choice));
      } else {
        EXPECT_GE(value.get<double>(), minimum) << name << " of " << leafKind;
        EXPECT_LE(value.get<double>(), maximum) << name << " of " << leafKind;
      }
    }
    modeler::LeafSettings settings = modeler::leafPreset("broadleaf");
    EXPECT_NO_THROW(modeler::setLeafFieldValue(settings, name, minimum)) << name;
    EXPECT_NO_THROW(modeler::setLeafFieldValue(settings, name, maximum)) << name;
    // Counts and choices move in whole steps. For other kinds the step is a millionth of the
    // maximum, but never below 1e-6: a maximum of 200 gives 0.0002 and one of 0.5 gives 0.000001.
    // This keeps the step large enough to register next to a large limit.
    const double step = kind == "count" || kind == "choice" ? 1.0 : 1e-6 * std::max(1.0, maximum);
    EXPECT_THROW(modeler::setLeafFieldValue(settings, name, maximum + step), modeler::ModelerError) << name;
    EXPECT_THROW(modeler::setLeafFieldValue(settings, name, minimum - step), modeler::ModelerError) << name;
  }
}

#endif

}  // namespace
}  // namespace gc::cli
