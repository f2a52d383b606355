/*
 * Writes the panel as JSON for programs that draw it themselves. panelJson lays the panel out,
 * then describes each control through controlJson, first those outside the tabs and then those of
 * each tab. Values and defaults stay in record units, with a scale beside them for conversion,
 * while ranges are already in panel units. The defaults come from the caller, who takes them with
 * panelValues before changing the panel.
 */
#include "cli/panel_json.h"

#include <numbers>

#include <nlohmann/json.hpp>

#include "cli/leaf_panel_json.h"
#include "cli/parameter_table.h"
#include "modeler/json_text.h"
#include "modeler/panel_layout.h"

namespace gc::cli {

namespace {

using modeler::ControlId;
using modeler::DisplayKind;
using modeler::PanelModel;
using modeler::PanelNumber;
using Json = nlohmann::ordered_json;

// How a kind of value appears on the panel: its unit, the factor from
// record to panel units, and the suffix --set reads a panel value with.
struct PanelUnit {
  const char* unit;
  // Multiply a record value by this to get the panel's number: 0.25 becomes 25 for a percentage,
  // and an angle of pi/2 radians becomes 90.
  double scale;
  // Empty where the panel and the record use the same unit.
  const char* setSuffix;
};

PanelUnit panelUnit(DisplayKind kind) {
  switch (kind) {
    case DisplayKind::kPercent:
      return {"%", 100.0, "%"};
    case DisplayKind::kAngle:
      return {"°", 180.0 / std::numbers::pi, "deg"};
    case DisplayKind::kDistance:
      return {"m", 1.0, ""};
    default:
      // Kinds without a unit still get a scale of 1, so a reader can multiply without a special
      // case.
      return {"", 1.0, ""};
  }
}

const char* kindName(DisplayKind kind) {
  switch (kind) {
    case DisplayKind::kButton:
      return "button";
    case DisplayKind::kInteger:
      return "integer";
    case DisplayKind::kCheckBox:
      return "checkbox";
    case DisplayKind::kChoice:
      return "choice";
    case DisplayKind::kFloat:
      return "float";
    case DisplayKind::kPercent:
      return "percent";
    case DisplayKind::kDistance:
      return "distance";
    case DisplayKind::kAngle:
      return "angle";
    case DisplayKind::kOther:
      // Listed instead of using a default label, so a compiler can warn when a new kind is not
      // handled here.
      break;
  }
  return "other";
}

Json numberJson(const PanelNumber& number) {
  // Keeps the type the variant holds, so an integer is written without a decimal point.
  return std::visit([](auto value) { return Json(value); }, number);
}

Json fieldName(ControlId id) {
  for (const ParameterField& field : parameterFields()) {
    if (field.controlId == id) return std::string(field.name);
  }
  // Null tells the reader that no named field sets this control.
  return nullptr;
}

// The range hint in the units the panel shows: the host takes an angle's
// range in degrees, the unit it shows angles in, and every other range in
// record units.
Json rangeJson(const modeler::PanelRange& range, DisplayKind kind) {
  const double scale = kind == DisplayKind::kAngle ? 1.0 : panelUnit(kind).scale;
  const auto shown = [scale](std::intptr_t value) { return static_cast<double>(value) * scale; };
  // Without scaling the numbers stay integers. Otherwise they become doubles: a percent range of 0
  // to 1 is written as 0.0 to 100.0, while an angle range of 0 to 90 is left alone.
  if (scale == 1.0) return {{"minimum", range.minimum}, {"maximum", range.maximum}, {"step", range.step}};
  return {{"minimum", shown(range.minimum)}, {"maximum", shown(range.maximum)}, {"step", shown(range.step)}};
}

Json controlJson(const PanelModel& panel, const modeler::LaidOutControl& placed, const modeler::PanelLayout& layout,
                 const std::map<ControlId, PanelNumber>& defaults) {
  // Either lookup may find nothing, so both pointers are tested before use and missing texts
  // become empty strings.
  const modeler::PanelControl* control = modeler::findControl(panel, placed.id);
  const modeler::PanelValue* value = modeler::findValue(panel, placed.id);
  const DisplayKind kind = modeler::displayKind(panel, placed.id);
  Json json;
  json["id"] = placed.id;
  json["field"] = fieldName(placed.id);
  json["label"] = control ? control->label : "";
  json["class"] = control ? control->controlClass : "";
  json["type"] = value ? value->dataType : "";
  json["kind"] = kindName(kind);
  json["shown"] = !modeler::contains(layout.unshown, placed.id);
  json["enabled"] = modeler::isEnabled(panel, placed.id);
  json["dividerAfter"] = placed.dividerAfter;
  // Buttons and controls without a value end here, so readers must expect the members below to be
  // absent for them.
  if (kind == DisplayKind::kButton || !value) return json;

  const auto current = modeler::readControl(panel, placed.id);
  // Null when the control gives no number, which keeps the member present for each control that
  // has a value.
  json["value"] = current ? numberJson(*current) : Json(nullptr);
  const auto initial = defaults.find(placed.id);
  json["default"] = initial != defaults.end() ? numberJson(initial->second) : Json(nullptr);
  // Written only when the panel has choices for this control; the range below follows the same
  // rule.
  if (const auto choices = panel.choices.find(placed.id); choices != panel.choices.end()) {
    json["choices"] = choices->second;
  }
  const PanelUnit unit = panelUnit(kind);
  json["unit"] = unit.unit;
  json["scale"] = unit.scale;
  json["setSuffix"] = unit.setSuffix;
  if (const auto range = panel.ranges.find(placed.id); range != panel.ranges.end()) {
    json["range"] = rangeJson(range->second, kind);
  }
  return json;
}

Json controlsJson(const PanelModel& panel, const std::vector<modeler::LaidOutControl>& controls,
                  const modeler::PanelLayout& layout, const std::map<ControlId, PanelNumber>& defaults) {
  Json list = Json::array();
  for (const modeler::LaidOutControl& placed : controls) list.push_back(controlJson(panel, placed, layout, defaults));
  return list;
}

}  // namespace

std::map<ControlId, PanelNumber> panelValues(const PanelModel& panel) {
  std::map<ControlId, PanelNumber> values;
  for (const modeler::PanelValue& value : panel.values) {
    // Values of a type that holds no number are skipped before they are read. A failed read is
    // left out too, and controlJson then writes null as the default.
    if (modeler::valueKind(value.dataType) == modeler::ValueKind::kNone) continue;
    if (const auto number = modeler::readControl(panel, value.id)) values.emplace(value.id, *number);
  }
  return values;
}

std::string panelJson(const PanelModel& panel, const std::map<ControlId, PanelNumber>& defaults) {
  const modeler::PanelLayout layout = modeler::layOutPanel(panel);
  Json json;
  json["title"] = layout.title;
  json["messages"] = modeler::disablingMessages(panel);
  // Controls outside the tabs get the same description as those inside, since both go through
  // controlsJson with the same layout and defaults.
  json["controls"] = controlsJson(panel, layout.outside, layout, defaults);
  Json tabs = Json::array();
  for (const modeler::PanelTab& tab : layout.tabs) {
    // A tab's id is its group control, which also decides whether the tab is enabled.
    tabs.push_back({{"id", tab.group},
                    {"label", tab.label},
                    {"enabled", modeler::isEnabled(panel, tab.group)},
                    {"controls", controlsJson(panel, tab.controls, layout, defaults)}});
  }
  json["tabs"] = std::move(tabs);
  // Depends on the leaf tables alone, not on this panel's state.
  json["leaves"] = leafPanelJson();
  return modeler::jsonText(json) + '\n';
}

}  // namespace gc::cli
