#pragma once

#include <nlohmann/json.hpp>

#include "modeler/panel_model.h"

namespace gc::cli {

// The panel as the page builds it, from the module's own control list, value
// description and hints (read by the modeller into the panel model):
//   {"title": "...",
//    "controls": [{"id", "label", "class", "name", "dataType", "field",
//                  "unit", "range": {"min", "max", "step"} | null,
//                  "choices": [...] | null, "button": bool, "hidden": bool,
//                  "dividerAfter": bool}, ...],
//    "outside": [ids of the shown controls in no group, in control order],
//    "tabs": [{"id", "groups": [{"id", "label", "members": [ids]}]}],
//    "enableRules": [{"control", "message", "targets": [ids]}]}
// "field" is the record field the command's parameter table names for the
// control (null for buttons and the rule's carrier). "unit" is how the page
// shows the value: "deg" for angles (stored in radians), "%" for percents
// (stored as fractions), "m" for distances, "" otherwise. A range is the
// hint's numbers as given: degrees for an angle, fractions for a percent.
// A control is hidden when a hint says it is not shown.
nlohmann::ordered_json panelDescription(const modeler::PanelModel& panel);

// The panel's current values and enable states:
//   {"values": {"<id>": number, ...}, "enabled": {"<id>": bool, ...},
//    "messages": [the enable rules' messages that apply now]}
// Values through the get callback, in record units; controls without a
// value are left out of "values".
nlohmann::ordered_json panelState(const modeler::PanelModel& panel);

}  // namespace gc::cli
