// The command's field table against the module it drives: every row must
// name the control, class, choices and preset slot that the loaded module
// itself hands over, so that the two cannot drift apart.

#include "cli/parameter_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "modeler/host.h"
#include "modeler/module_loader.h"
#include "modeler/preset_shelf.h"
#include "modeler/tool_session.h"

#ifdef GC_PLUGIN_PATH

namespace gc::cli {
namespace {

using modeler::PanelNumber;
using modeler::PresetValue;

// The panel class each kind of field is shown with.
const std::map<ParameterKind, std::string> kClassOfKind = {
    {ParameterKind::kInteger, "integer"}, {ParameterKind::kCheckBox, "iBoolean"},
    {ParameterKind::kChoice, "iPopChoice"}, {ParameterKind::kFloat, "float"},
    {ParameterKind::kPercent, "percent"},   {ParameterKind::kDistance, "distance"},
    {ParameterKind::kAngle, "angle"},
};

// Loads the real module once per test and drives it through a session. Tests edit with
// session_.set(), read back with session_.value(), and use savedRecord() to see what a preset
// would contain at that moment.
class ParameterTableTest : public ::testing::Test {
 protected:
  ParameterTableTest()
      : host_({&messages_, &messages_, false}),
        module_(modeler::LoadedModule::open(GC_PLUGIN_PATH)),
        session_(host_, module_) {}

  const modeler::PanelModel& panel() const { return session_.panel(); }

  // The record the module's shelf client saves now.
  std::vector<PresetValue> savedRecord() {
    const modeler::ShelfClient* client = host_.shelf().newestClient();
    // A function that returns a value cannot use ASSERT, so the failure is recorded here and an
    // empty record is returned below; the size checks in the tests then stop them.
    EXPECT_TRUE(client && client->save) << "the module keeps no presets";
    std::vector<PresetValue> values;
    if (!client || !client->save) return values;
    // The save callbacks are plain function pointers, so the lambdas cannot capture anything and
    // reach the vector through state. That pointer refers to a local and is good only until this
    // function returns.
    GCSaveState save{};
    save.state = &values;
    save.writeI4 = [](void* state, const std::int32_t* v, int count) {
      auto& record = *static_cast<std::vector<PresetValue>*>(state);
      // Values are appended in the order the module writes them, integers and floats into one
      // list, so preset slot n ends up at index n - 1. The kind is kept beside the value to tell
      // the two apart.
      for (int k = 0; k < count; ++k) record.push_back({PresetValue::Kind::kI4, v[k], 0});
      return count;
    };
    save.writeFP = [](void* state, const float* v, int count) {
      auto& record = *static_cast<std::vector<PresetValue>*>(state);
      for (int k = 0; k < count; ++k) record.push_back({PresetValue::Kind::kFP, 0, v[k]});
      return count;
    };
    client->save(client->userData, &save, "parameter-table.preset");
    return values;
  }

  // A valid value of field other than its current one.
  PanelNumber otherValue(const ParameterField& field) {
    // The dereference needs a control that has a value, so this is for fields of the table and not
    // for buttons.
    const PanelNumber current = *session_.value(field.controlId);
    // The step is in record units, so a percent field moves by 25 points and an angle by 0.25
    // radians, about 14 degrees.
    if (isRealKind(field.kind)) return std::get<double>(current) + 0.25;
    const std::int32_t value = std::get<std::int32_t>(current);
    switch (field.kind) {
      case ParameterKind::kCheckBox:
        // Swaps 0 and 1.
        return 1 - value;
      case ParameterKind::kChoice:
        // Wraps round at the end of the list: with seven choices, 6 goes back to 0 and not to an
        // index that does not exist.
        return static_cast<std::int32_t>((value + 1) % static_cast<std::int32_t>(field.choices.size()));
      default:
        return value + 1;
    }
  }

  // The order of these members matters. Each is built after those it depends on: host_ takes the
  // address of messages_, and session_ is given host_ and module_. Destruction runs the other way,
  // so the session goes first.
  std::ostringstream messages_;
  modeler::Host host_;
  modeler::LoadedModule module_;
  modeler::ToolSession session_;
};

PresetValue::Kind presetKindOf(const ParameterField& field) {
  return isRealKind(field.kind) ? PresetValue::Kind::kFP : PresetValue::Kind::kI4;
}

// Only the member that belongs to the kind is compared. Floats are compared exactly, which suits
// two saves of an unchanged value.
bool sameValue(const PresetValue& a, const PresetValue& b) {
  return a.kind == b.kind && (a.kind == PresetValue::Kind::kI4 ? a.i4 == b.i4 : a.fp == b.fp);
}

TEST_F(ParameterTableTest, EveryFieldNamesItsControlClassLabelSliderAndChoices) {
  for (const ParameterField& field : parameterFields()) {
    SCOPED_TRACE(std::string(field.name));
    const modeler::PanelControl* control = modeler::findControl(panel(), field.controlId);
    ASSERT_NE(control, nullptr) << "no control " << field.controlId;
    EXPECT_EQ(control->controlClass, kClassOfKind.at(field.kind));
    EXPECT_EQ(control->label, field.label);
    const auto range = panel().ranges.find(field.controlId);
    // A range must be present exactly when the table gives a slider. This has to be an ASSERT,
    // because range->second below may not be read from an end iterator.
    ASSERT_EQ(range != panel().ranges.end(), field.slider.has_value());
    if (field.slider) {
      EXPECT_EQ(range->second.minimum, field.slider->minimum);
      EXPECT_EQ(range->second.maximum, field.slider->maximum);
    }
    const auto choices = panel().choices.find(field.controlId);
    if (field.kind == ParameterKind::kChoice) {
      ASSERT_NE(choices, panel().choices.end());
      // The order counts as well as the names, since a choice is stored as its index in this list.
      EXPECT_THAT(choices->second, ::testing::ElementsAreArray(field.choices));
    } else {
      EXPECT_EQ(choices, panel().choices.end());
      EXPECT_TRUE(field.choices.empty());
    }
  }
}

// The reverse of the test above: it walks the panel and looks in the table, so a control added to
// the module without a table row is caught. Buttons and controls the module marks as unshown are
// left out.
TEST_F(ParameterTableTest, EveryControlWithAValueHasAField) {
  std::set<modeler::ControlId> unshown;
  for (const modeler::OtherHint& hint : panel().otherHints) {
    // The first argument of this hint is the id of the control; the check for an empty list keeps
    // the index valid.
    if (hint.code == GC_HINT_UNSHOWN_CONTROL && !hint.arguments.empty()) unshown.insert(hint.arguments[0]);
  }
  for (const modeler::PanelControl& control : panel().controls) {
    if (control.controlClass == "vButton" || unshown.contains(control.id)) continue;
    SCOPED_TRACE(control.label);
    EXPECT_TRUE(std::any_of(parameterFields().begin(), parameterFields().end(),
                            [&](const ParameterField& field) { return field.controlId == control.id; }));
  }
}

// Each field's edit shows in its own slot of a saved preset and nowhere else,
// with the kind the table gives; a field outside the record changes nothing.
TEST_F(ParameterTableTest, EveryFieldWithAControlHoldsItsPresetSlot) {
  const std::vector<PresetValue> before = savedRecord();
  ASSERT_EQ(before.size(), presetFields().size());
  for (const ParameterField& field : parameterFields()) {
    SCOPED_TRACE(std::string(field.name));
    const PanelNumber original = *session_.value(field.controlId);
    session_.set(field.controlId, otherValue(field));
    // The value is read back because the session may hold something other than what was sent; the
    // saved record is compared with what it holds.
    const PanelNumber edited = *session_.value(field.controlId);
    // Without a real change, an empty list of changed slots would prove nothing.
    ASSERT_NE(edited, original);
    const std::vector<PresetValue> after = savedRecord();
    // The original goes back before the next field is tried, so each comparison with before shows
    // a single edit.
    session_.set(field.controlId, original);
    ASSERT_EQ(after.size(), before.size());

    std::vector<int> changed;
    for (std::size_t k = 0; k < after.size(); ++k) {
      // Slots count from 1 and indexes from 0, hence the added 1.
      if (!sameValue(after[k], before[k])) changed.push_back(static_cast<int>(k) + 1);
    }
    // Slot 0 marks a field that is not saved. It must leave the loop here, as the index presetSlot
    // - 1 further down would be out of range.
    if (field.presetSlot == 0) {
      EXPECT_TRUE(changed.empty());
      continue;
    }
    // Exactly one slot may differ: an edit that also changed a neighbour would give two entries
    // and fail.
    EXPECT_THAT(changed, ::testing::ElementsAre(field.presetSlot));
    const PresetValue& saved = after[static_cast<std::size_t>(field.presetSlot - 1)];
    ASSERT_EQ(saved.kind, presetKindOf(field));
    if (saved.kind == PresetValue::Kind::kFP) {
      // The session works in double and the record in float, so the edited value is narrowed
      // first; 0.1 as a double does not equal 0.1 as a float.
      EXPECT_EQ(saved.fp, static_cast<float>(std::get<double>(edited)));
    } else {
      EXPECT_EQ(saved.i4, std::get<std::int32_t>(edited));
    }
  }
}

// The preset order is a permutation of the slots, each of the kind the
// module writes; the fields without a control fill the slots no control holds.
TEST_F(ParameterTableTest, PresetFieldsFollowTheSavedRecord) {
  const std::vector<PresetValue> saved = savedRecord();
  ASSERT_EQ(presetFields().size(), saved.size());
  for (std::size_t k = 0; k < saved.size(); ++k) {
    const ParameterField& field = *presetFields()[k];
    SCOPED_TRACE(std::string(field.name));
    // Position k must hold slot k + 1, which rules out gaps and duplicates over the whole record.
    EXPECT_EQ(field.presetSlot, static_cast<int>(k) + 1);
    EXPECT_EQ(saved[k].kind, presetKindOf(field));
    // A name lookup finds nothing exactly for the fields that live only in the record, so those
    // still appear in presetFields() but not through findParameter().
    EXPECT_EQ(findParameter(field.name) == nullptr, isRecordOnlyField(field.name));
  }
}

}  // namespace
}  // namespace gc::cli

#endif
