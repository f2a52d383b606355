#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/parameter_table.h"
#include "modeler/panel_service.h"

namespace gc::cli {

// One user's edit of a panel field, its value checked against the field.
struct FieldEdit {
  const ParameterField* field;
  modeler::PanelNumber value;
};

// The edits an edit request asks for: {"id": ID or "field": NAME, "value":
// VALUE}, or {"edits": [such objects, ...]} for several at once, in order.
// The value is in record units (a choice by index or text; a check box as
// 0, 1, true or false; a percent or angle may be text with "%" or "deg").
// Throws StudioRequestError 400 for a malformed request, an unknown control
// or one without a value, a value the field does not take, or a real beyond
// ±1e6, which leaves the tree nothing to draw or export; nothing of a
// refused request is returned. Needs no session: the server's threads check
// requests before they reach the worker.
std::vector<FieldEdit> checkedEdits(const nlohmann::json& request);

}  // namespace gc::cli
