/*
 * Turns the kind, the parameters file and the --set list into one set of leaf settings. Base
 * settings are chosen first and then overwritten, file before assignments, so the command line
 * wins over the file.
 */
#include "cli/leaf_request.h"

#include "modeler/modeler_error.h"

namespace gc::cli {

bool isLeafAssignment(std::string_view assignment) { return modeler::isLeafFieldName(assignment); }

LeafRequest leafRequest(std::string_view kind, const nlohmann::json& fileValues, const std::vector<std::string>& sets,
                        const std::optional<modeler::LeafSettings>& presetLeaves) {
  std::string lowered(kind);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  LeafRequest request;
  // An explicit "none" turns leaves off even when the preset carries some; only an empty kind
  // defers to the preset.
  request.on = lowered.empty() ? presetLeaves.has_value() : lowered != "none";
  std::vector<std::string_view> assignments;
  for (const std::string& set : sets) {
    if (isLeafAssignment(set)) assignments.emplace_back(set);
  }
  if (!request.on) {
    // A null or empty fileValues counts as no fields.
    const bool anyField = !assignments.empty() || (fileValues.is_object() && !fileValues.empty());
    if (anyField) throw modeler::ModelerError("leaf fields need --leaves KIND (leaves are off)");
    return request;
  }
  request.settings = lowered.empty() ? *presetLeaves : modeler::leafPreset(lowered);
  modeler::setLeafFields(request.settings, fileValues);
  for (const std::string_view assignment : assignments) {
    // Splits at the first '=', so any later one belongs to the value.
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
      throw modeler::ModelerError("--set " + std::string(assignment) + ": expects FIELD=VALUE");
    }
    modeler::setLeafField(request.settings, assignment.substr(0, equals), assignment.substr(equals + 1));
  }
  return request;
}

}  // namespace gc::cli
