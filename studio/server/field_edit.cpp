/*
 * Turns the JSON of an edit request into checked field and value pairs, or throws a
 * StudioRequestError with status 400 at the first problem. Each edit passes through the same
 * steps: the field is found first, since the value can only be read against it, then the value is
 * converted, then its size is checked. ModelerErrors from the lookup and the conversion are turned
 * into the same refusal, so callers have one error type to handle.
 */
#include "studio/server/field_edit.h"

#include <cmath>
#include <sstream>

#include "cli/parameter_value.h"
#include "modeler/modeler_error.h"
#include "studio/server/studio_request_error.h"

namespace gc::cli {

namespace {

[[noreturn]] void refuse(const std::string& message) { throw StudioRequestError(400, message); }

// The parameter a request names by "id" or "field".
const ParameterField& requestedField(const nlohmann::json& request) {
  if (!request.is_object()) refuse("expects a JSON object");
  const bool byId = request.contains("id");
  // Equal answers mean both keys are present or both are missing; either way the request names no
  // single field.
  if (byId == request.contains("field")) refuse("give either \"id\" or \"field\"");
  if (byId) {
    const nlohmann::json& id = request["id"];
    if (!id.is_number_integer()) refuse("\"id\" must be a control ID");
    for (const ParameterField& field : parameterFields()) {
      // A negative integer passes the check above but would wrap to a huge number in
      // get<std::uint64_t>(). Testing for unsigned first means -1 matches no field and is refused
      // below as -1.
      if (id.is_number_unsigned() && field.controlId == id.get<std::uint64_t>()) return field;
    }
    refuse("control " + id.dump() + " takes no value");
  }
  const nlohmann::json& name = request["field"];
  if (!name.is_string()) refuse("\"field\" must be a field name");
  try {
    return parameterNamed(name.get<std::string>());
  } catch (const modeler::ModelerError& e) {
    refuse(e.what());
  }
}

// The tree's points are single-precision numbers: a real beyond this
// leaves nothing to draw or export (a view gone black, or a build failing
// on non-numbers), so the studio takes none, whatever the tool would store.
constexpr double kLargestBuildableReal = 1e6;

void checkBuildable(const ParameterField& field, const modeler::PanelNumber& value) {
  const double* real = std::get_if<double>(&value);
  // Values that are not reals pass unchecked. The limit itself is allowed, so 1e6 and -1e6 pass; a
  // NaN fails the comparison and is refused.
  if (!real || std::abs(*real) <= kLargestBuildableReal) return;
  std::ostringstream text;
  text << field.name << ": " << *real << " is too large to build (the studio takes reals within ±"
       << kLargestBuildableReal << ")";
  refuse(text.str());
}

FieldEdit checkedEdit(const nlohmann::json& request) {
  const ParameterField& field = requestedField(request);
  if (!request.contains("value")) refuse(std::string(field.name) + ": no \"value\" given");
  modeler::PanelNumber value;
  try {
    value = parameterValue(field, nlohmann::ordered_json(request["value"]));
  } catch (const modeler::ModelerError& e) {
    refuse(e.what());
  }
  checkBuildable(field, value);
  return {&field, value};
}

}  // namespace

std::vector<FieldEdit> checkedEdits(const nlohmann::json& request) {
  if (!request.is_object() || !request.contains("edits")) return {checkedEdit(request)};
  const nlohmann::json& edits = request["edits"];
  // A stray key beside "edits", such as "id", is refused rather than ignored.
  if (request.size() != 1 || !edits.is_array() || edits.empty()) {
    refuse("\"edits\" must be the only key, a list of one or more edits");
  }
  std::vector<FieldEdit> checked;
  // The first bad edit throws out of the loop and discards those already checked. Lists do not
  // nest: an element holding only "edits" names no field and is refused.
  for (const nlohmann::json& edit : edits) checked.push_back(checkedEdit(edit));
  return checked;
}

}  // namespace gc::cli
