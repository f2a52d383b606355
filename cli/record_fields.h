#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/host.h"
#include "modeler/tool_session.h"
#include "nlohmann/json.hpp"

namespace gc::cli {

// A field of the tool's record that no panel control edits but every preset
// carries (reserved values, the tip spacing test, the root segment factor):
// its name, its position in the preset record (1-based) and whether the
// record holds it as a single-precision real or as an integer.
struct RecordField {
  std::string_view name;
  int presetPosition;
  bool real;
};

// The record field of that name, or null.
const RecordField* findRecordField(std::string_view name);

// One value for a record field, in record units.
struct RecordEdit {
  const RecordField* field;
  double value;
};

// The value of a record field from JSON or from text. Throws
// modeler::ModelerError naming the field and the problem.
RecordEdit recordEdit(const RecordField& field, const nlohmann::json& value);
RecordEdit recordEdit(const RecordField& field, const std::string& text);

// Applies record edits the one way a host reaches those fields: as a preset
// picked on the shelf. The tool saves its record through its shelf client,
// the named values are replaced, and the record is loaded back; a real panel
// value that the single-precision record rounded is then set back through
// the panel, so every panel value keeps its full precision. Throws
// modeler::ModelerError when the tool has no shelf client or refuses the load.
void applyRecordEdits(modeler::Host& host, modeler::ToolSession& session, std::span<const RecordEdit> edits);

}  // namespace gc::cli
