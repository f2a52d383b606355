#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/parameter_table.h"
#include "modeler/host.h"
#include "modeler/tool_session.h"
#include "nlohmann/json.hpp"

namespace gc::cli {

// The field of the tool's record of that name that no panel control edits
// but every preset carries (reserved values, the tip spacing test, the root
// segment factor), or null.
const ParameterField* findRecordField(std::string_view name);

// One value for a record field, in record units.
struct RecordEdit {
  const ParameterField* field;
  double value;
};

// The value of a record field from JSON or from text. Throws
// modeler::ModelerError naming the field and the problem.
RecordEdit recordEdit(const ParameterField& field, const nlohmann::json& value);
RecordEdit recordEdit(const ParameterField& field, const std::string& text);

// Applies record edits the one way a host reaches those fields: as a preset
// picked on the shelf. The tool saves its record through its shelf client,
// the named values are replaced, and the record is loaded back; a real panel
// value that the single-precision record rounded is then set back through
// the panel, so every panel value keeps its full precision. Throws
// modeler::ModelerError when the tool has no shelf client or refuses the load.
void applyRecordEdits(modeler::Host& host, modeler::ToolSession& session, std::span<const RecordEdit> edits);

}  // namespace gc::cli
