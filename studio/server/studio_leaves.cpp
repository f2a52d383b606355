/*
 * Keeps the page's leaf choice: a request or a stored preset yields a new StudioLeaves, and a
 * third function turns that into JSON for the page. Both ways of changing it raise the revision by
 * one, so 4 becomes 5 even when the values come out the same.
 */
#include "studio/server/studio_leaves.h"

#include <string_view>

#include "modeler/modeler_error.h"
#include "studio/server/studio_request_error.h"

namespace gc::cli {

void editStudioLeaves(StudioLeaves& leaves, const nlohmann::json& request) {
  // All changes go to a copy, assigned back only at the end, so an exception on the way leaves the
  // caller's leaves and revision as they were.
  StudioLeaves edited = leaves;
  try {
    if (request.is_object() && request.contains("kind") && request["kind"].is_string()) {
      const std::string kind = request["kind"].get<std::string>();
      // "none" keeps the tuned settings; a named kind replaces them all.
      if (kind != "none") edited.settings = modeler::leafPreset(kind);
      edited.kind = kind;
    } else if (request.is_object() && request.contains("field") && request["field"].is_string() &&
               request.contains("value")) {
      modeler::setLeafFieldValue(edited.settings, request["field"].get<std::string>(), request["value"]);
    } else {
      throw StudioRequestError(400, "expects {\"kind\": a leaf kind} or {\"field\": a leaf field, \"value\": its value}");
    }
  } catch (const modeler::ModelerError& e) {
    throw StudioRequestError(400, e.what());
  }
  ++edited.revision;
  leaves = edited;
}

StudioLeaves presetLeaves(const std::optional<modeler::LeafSettings>& stored, const StudioLeaves& before) {
  StudioLeaves leaves = before;
  ++leaves.revision;
  leaves.kind = "none";
  // Without stored settings the earlier ones stay, only switched off.
  if (!stored) return leaves;
  leaves.settings = *stored;
  for (const modeler::LeafField& field : modeler::leafFields()) {
    if (std::string_view(field.name) == "leaves.picture") leaves.kind = modeler::leafFieldValue(*stored, field);
  }
  return leaves;
}

nlohmann::ordered_json studioLeavesState(const StudioLeaves& leaves) {
  nlohmann::ordered_json kinds = {"none"};
  for (const modeler::LeafPreset& preset : modeler::leafPresets()) kinds.push_back(preset.name);
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const modeler::LeafField& field : modeler::leafFields()) {
    // An explicit array, so that a field without choices gives [] and not null.
    nlohmann::ordered_json choices = nlohmann::ordered_json::array();
    for (const char* choice : field.choices) choices.push_back(choice);
    fields.push_back({{"name", field.name},
                      {"description", field.description},
                      {"unit", field.unit},
                      {"minimum", field.minimum},
                      {"maximum", field.maximum},
                      {"choices", choices},
                      {"value", modeler::leafFieldValue(leaves.settings, field)}});
  }
  return {{"kind", leaves.kind}, {"revision", leaves.revision}, {"kinds", kinds}, {"fields", fields}};
}

}  // namespace gc::cli
