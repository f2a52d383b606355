#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/parameter_table.h"
#include "cli/record_fields.h"
#include "modeler/panel_service.h"

namespace gc::cli {

// One parameter edit, ready for the panel's set callback.
struct ParameterEdit {
  const ParameterField* field;
  modeler::PanelNumber value;
};

// The panel value of a parameter written as text (an --set value), in record
// units: a whole number for integers; 0, 1, true or false for a check box;
// an index or a text (any letter case) for a choice; a number for the real
// kinds, where a percent may end in "%" (40% is 0.4) and an angle in "deg"
// (degrees, turned into radians). Throws modeler::ModelerError naming the
// field and the problem.
modeler::PanelNumber parameterValue(const ParameterField& field, std::string_view text);

// The same for a value of a parameters file: a JSON number, a boolean for a
// check box, or a string read as parameterValue reads text.
modeler::PanelNumber parameterValue(const ParameterField& field, const nlohmann::json& value);

// The parameter of a field name; throws modeler::ModelerError for a name the
// command does not know or cannot set.
const ParameterField& parameterNamed(std::string_view name);

// The deepest nesting of arrays and objects a parameters file may hold, its
// own object counting as one.
inline constexpr int kDeepestParameterNesting = 16;

// The edits of a parameters file (a JSON object of field names to values),
// in the file's order. Fields without a panel control go to recordEdits when
// it is given (they are refused otherwise). Throws modeler::ModelerError
// naming the file: for bad JSON, a field given twice, a value nested deeper
// than kDeepestParameterNesting (naming its field, before the rest is read)
// or a bad value. Leaf fields ("leaves.*") go to leafValues as they are
// written when it is given (they are refused otherwise).
std::vector<ParameterEdit> readParameterFile(const std::string& path, std::vector<RecordEdit>* recordEdits = nullptr,
                                             nlohmann::json* leafValues = nullptr);

// The edit of one "FIELD=VALUE" argument.
ParameterEdit parseParameterAssignment(std::string_view assignment);

}  // namespace gc::cli
