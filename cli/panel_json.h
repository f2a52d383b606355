#pragma once

#include <map>
#include <string>

#include "modeler/panel_model.h"
#include "modeler/panel_service.h"

namespace gc::cli {

// Every control's value through the panel's get callback, by control ID
// (controls without a value are left out).
std::map<modeler::ControlId, modeler::PanelNumber> panelValues(const modeler::PanelModel& panel);

// The panel as JSON for programs that lay it out themselves (`grovecraft
// panel --json`), in the order layOutPanel places the controls: the title,
// the enable messages in force, the controls outside the tabs, then each tab
// with its label and controls. Each control carries its ID, the record field
// --set takes for it (null for buttons and controls no field backs), label,
// class, data type, whether it is shown, enabled and followed by a divider,
// and for a value: the current value and the default (from defaults, read
// before any edit) in record units, its choices, the unit the panel shows it
// in with the factor from record to panel units, its range in panel units
// and the suffix that makes a panel value a --set value. Last, "leaves":
// the leaf options (leafPanelJson), which are the command's, not the tool's.
std::string panelJson(const modeler::PanelModel& panel,
                      const std::map<modeler::ControlId, modeler::PanelNumber>& defaults);

}  // namespace gc::cli
