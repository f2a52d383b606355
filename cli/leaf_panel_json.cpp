/*
 * Builds the leaf part of the panel's JSON by crossing two tables: each field is read out of each
 * preset's settings to give its defaults. Ordered JSON keeps the members in the order written
 * here.
 */
#include "cli/leaf_panel_json.h"

#include "cli/leaf_request.h"
#include "modeler/leaf_settings.h"

namespace gc::cli {

nlohmann::ordered_json leafPanelJson() {
  using Json = nlohmann::ordered_json;
  // The braces make an array holding one string, which the presets are then appended to.
  Json kinds = {"none"};
  for (const modeler::LeafPreset& preset : modeler::leafPresets()) kinds.push_back(preset.name);
  Json fields = Json::array();
  for (const modeler::LeafField& field : modeler::leafFields()) {
    // Keyed by preset name, so "none" has no entry.
    Json defaults = Json::object();
    for (const modeler::LeafPreset& preset : modeler::leafPresets()) {
      defaults[preset.name] = modeler::leafFieldValue(preset.settings, field);
    }
    // Stays an empty array, not null, for a field without choices.
    Json choices = Json::array();
    for (const char* choice : field.choices) choices.push_back(choice);
    fields.push_back({{"field", field.name},
                      {"label", field.label},
                      {"description", field.description},
                      {"unit", field.unit},
                      {"kind", modeler::leafFieldKind(field)},
                      {"range", {{"minimum", field.minimum}, {"maximum", field.maximum}}},
                      {"choices", choices},
                      {"defaults", defaults}});
  }
  return {{"option", kLeavesOption}, {"textureOption", kLeafTextureOption}, {"kinds", kinds}, {"fields", fields}};
}

}  // namespace gc::cli
