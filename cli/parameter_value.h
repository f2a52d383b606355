#pragma once

#include <optional>
#include <ostream>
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
// kinds, where a percent may end in "%" (40% is 0.4), an angle in "deg" or
// "°" (degrees, turned into radians) or "rad", and a distance in "m". Throws
// modeler::ModelerError naming the field and the problem.
modeler::PanelNumber parameterValue(const ParameterField& field, std::string_view text);

// The same for a value of a parameters file: a JSON number, a boolean for a
// check box, or a string read as parameterValue reads text.
modeler::PanelNumber parameterValue(const ParameterField& field, const nlohmann::json& value);

// The parameter of a field name, or of a label as the panel shows it
// ("Random seed") when one control alone has it; throws modeler::ModelerError
// for a name the command does not know (suggesting the nearest field name or
// label), a label of several controls, or a field it cannot set.
const ParameterField& parameterNamed(std::string_view name);

// For a percent or an angle value given in record units (a fraction, radians)
// that lies far outside its slider, more than the slider's width beyond
// either end: what it is in the panel's units and how to write the number
// the user probably meant ("is 3500 %, far outside the slider's -100 to 200 %;
// for 35 % write 35%"). Nothing otherwise.
std::optional<std::string> farOutsideSlider(const ParameterField& field, const modeler::PanelNumber& value);

// The deepest nesting of arrays and objects a parameters file may hold, its
// own object counting as one.
inline constexpr int kDeepestParameterNesting = 16;

// The edits of a parameters file (a JSON object of field names to values),
// in the file's order. Fields without a panel control go to recordEdits when
// it is given (they are refused otherwise). Throws modeler::ModelerError
// naming the file: for bad JSON, a field given twice, a value nested deeper
// than kDeepestParameterNesting (naming its field, before the rest is read)
// or a bad value. Given warnings, a value without a unit far outside its
// slider (farOutsideSlider) is told there, one "grovecraft: warning:" line.
// Leaf fields ("leaves.*") go to leafValues as they are written when it is
// given (they are refused otherwise).
std::vector<ParameterEdit> readParameterFile(const std::string& path, std::vector<RecordEdit>* recordEdits = nullptr,
                                            std::ostream* warnings = nullptr, nlohmann::json* leafValues = nullptr);

// The edit of one "FIELD=VALUE" argument, warning as readParameterFile does.
ParameterEdit parseParameterAssignment(std::string_view assignment, std::ostream* warnings = nullptr);

}  // namespace gc::cli
