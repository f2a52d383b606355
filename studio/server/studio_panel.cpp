/*
 * Translates the panel model into two JSON documents for the page. panelDescription gives the
 * layout: controls, tabs with their groups, and enable rules. panelState gives what changes with
 * the values: the values themselves, which items are enabled, and the messages to show. Both name
 * items by control ID, as a number in the description and as a string key in the state, which is
 * how the page can join them. Neither changes the model.
 */
#include "studio/server/studio_panel.h"

#include <algorithm>
#include <set>
#include <variant>

#include "cli/parameter_table.h"
#include "modeler/panel_service.h"

namespace gc::cli {

namespace {

using modeler::ControlId;
using modeler::PanelModel;

// A data type without a unit here, including the empty one of a control that has no value, gets an
// empty string.
std::string unitOf(const std::string& dataType) {
  if (dataType == "angle") return "deg";
  if (dataType == "percent") return "%";
  if (dataType == "distance") return "m";
  return "";
}

// Gives JSON null for a control that no parameter field stands for, such as one that takes no
// value.
nlohmann::ordered_json fieldOf(ControlId id) {
  for (const ParameterField& field : parameterFields()) {
    if (field.controlId == id) return std::string(field.name);
  }
  return nullptr;
}

// The hint's first argument is the control's ID; a hint without arguments is skipped, as there
// would be nothing to read.
std::set<ControlId> unshownControls(const PanelModel& panel) {
  std::set<ControlId> hidden;
  for (const modeler::OtherHint& hint : panel.otherHints) {
    if (hint.code == GC_HINT_UNSHOWN_CONTROL && !hint.arguments.empty()) {
      hidden.insert(static_cast<ControlId>(hint.arguments[0]));
    }
  }
  return hidden;
}

std::string labelOf(const PanelModel& panel, ControlId id) {
  const auto it = panel.labels.find(id);
  return it == panel.labels.end() ? "" : it->second;
}

// Membership in any group of the panel counts, whether or not a tab lists that group.
bool inSomeGroup(const PanelModel& panel, ControlId id) {
  return std::any_of(panel.groups.begin(), panel.groups.end(), [id](const modeler::PanelGroup& group) {
    return std::find(group.members.begin(), group.members.end(), id) != group.members.end();
  });
}

// A group ID that the panel has no group for still gives an entry, with an empty member list.
nlohmann::ordered_json groupDescription(const PanelModel& panel, ControlId id) {
  nlohmann::ordered_json members = nlohmann::ordered_json::array();
  for (const modeler::PanelGroup& group : panel.groups) {
    if (group.id == id) members = group.members;
  }
  return {{"id", id}, {"label", labelOf(panel, id)}, {"members", members}};
}

}  // namespace

nlohmann::ordered_json panelDescription(const PanelModel& panel) {
  const std::set<ControlId> hidden = unshownControls(panel);
  nlohmann::ordered_json controls = nlohmann::ordered_json::array();
  nlohmann::ordered_json outside = nlohmann::ordered_json::array();
  for (const modeler::PanelControl& control : panel.controls) {
    // Null for a control that stores no value; its data type is then empty and its label serves as
    // its name.
    const modeler::PanelValue* value = findValue(panel, control.id);
    const std::string dataType = value ? value->dataType : "";
    // Range and choices stay null unless the panel has an entry for the control, so the page can
    // tell "no range" from a range of zeros.
    nlohmann::ordered_json range = nullptr;
    if (const auto r = panel.ranges.find(control.id); r != panel.ranges.end()) {
      range = {{"min", r->second.minimum}, {"max", r->second.maximum}, {"step", r->second.step}};
    }
    nlohmann::ordered_json choices = nullptr;
    if (const auto c = panel.choices.find(control.id); c != panel.choices.end()) choices = c->second;
    const bool isHidden = hidden.contains(control.id);
    controls.push_back({{"id", control.id},
                        {"label", control.label},
                        {"class", control.controlClass},
                        {"name", value ? value->name : control.label},
                        {"dataType", dataType},
                        {"field", fieldOf(control.id)},
                        {"unit", unitOf(dataType)},
                        {"range", range},
                        {"choices", choices},
                        {"button", panel.buttons.contains(control.id)},
                        {"hidden", isHidden},
                        {"dividerAfter", std::find(panel.dividersAfter.begin(), panel.dividersAfter.end(),
                                                   control.id) != panel.dividersAfter.end()}});
    // A hidden control is still listed in controls, marked as hidden, but is kept out of this
    // list. A control in a group is left out too, since its group carries it.
    if (!isHidden && !inSomeGroup(panel, control.id)) outside.push_back(control.id);
  }

  nlohmann::ordered_json tabs = nlohmann::ordered_json::array();
  for (const modeler::PanelGroup& tabSet : panel.tabs) {
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    // Groups follow the order of the tab set's members, not their order in the panel.
    for (ControlId group : tabSet.members) groups.push_back(groupDescription(panel, group));
    tabs.push_back({{"id", tabSet.id}, {"groups", groups}});
  }

  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  for (const modeler::EnableRule& rule : panel.enableRules) {
    rules.push_back({{"control", rule.control}, {"message", rule.message}, {"targets", rule.targets}});
  }
  return {{"title", panel.title}, {"controls", controls}, {"outside", outside}, {"tabs", tabs}, {"enableRules", rules}};
}

nlohmann::ordered_json panelState(const PanelModel& panel) {
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  nlohmann::ordered_json enabled = nlohmann::ordered_json::object();
  // Groups and tab sets are included because they can be enabled or disabled just as controls can.
  std::vector<ControlId> ids;
  for (const modeler::PanelControl& control : panel.controls) ids.push_back(control.id);
  for (const modeler::PanelGroup& group : panel.groups) ids.push_back(group.id);
  for (const modeler::PanelGroup& tabSet : panel.tabs) ids.push_back(tabSet.id);
  for (ControlId id : ids) {
    const std::string key = std::to_string(id);
    enabled[key] = modeler::isEnabled(panel, id);
    // An item without a stored value gets an enabled entry but no values entry, so the page must
    // expect keys missing from values.
    if (!findValue(panel, id)) continue;
    if (const auto value = modeler::readControl(panel, id)) {
      // The visit stores the number in the type the variant holds, so an integer reaches the page
      // as an integer and a real as a real.
      std::visit([&](auto v) { values[key] = v; }, *value);
    }
  }
  nlohmann::ordered_json messages = nlohmann::ordered_json::array();
  for (const modeler::EnableRule& rule : panel.enableRules) {
    // A rule whose control has no value, or none that can be read, counts as off, just like a
    // value of 0.
    const auto carrier = findValue(panel, rule.control) ? modeler::readControl(panel, rule.control) : std::nullopt;
    const bool on = carrier && std::visit([](auto v) { return v != 0; }, *carrier);
    // The message explains why targets are off, so it is sent only while the rule is off: a check
    // box at 0 sends it, at 1 it does not. Rules without a text add nothing.
    if (!on && !rule.message.empty()) messages.push_back(rule.message);
  }
  return {{"values", values}, {"enabled", enabled}, {"messages", messages}};
}

}  // namespace gc::cli
