/*
 * Keeps a preset's leaf settings as a JSON object beside its record and reads them back through
 * the field table of the leaf settings, so a field added there appears here by itself. Error texts
 * from below gain the file's name on the way out.
 */
#include "modeler/leaf_preset_file.h"

#include <fstream>
#include <sstream>

#include "modeler/atomic_file.h"
#include "modeler/modeler_error.h"
#include "modeler/printable_text.h"

namespace gc::modeler {

std::filesystem::path leafSettingsPath(const PresetStore& store, std::string_view name) {
  // The check comes first because the name becomes part of a path.
  checkPresetName(name);
  return store.folder() / (std::string(name) + ".leaves.json");
}

std::string leafSettingsText(const LeafSettings& settings) {
  std::string text = "{";
  bool first = true;
  for (const LeafField& field : leafFields()) {
    text += first ? "\n  " : ",\n  ";
    first = false;
    text += nlohmann::json(field.name).dump() + ": " + leafFieldValue(settings, field).dump();
  }
  return text + "\n}\n";
}

std::optional<LeafSettings> readLeafSettings(const PresetStore& store, std::string_view name) {
  const std::filesystem::path path = leafSettingsPath(store, name);
  std::error_code error;
  // A missing file is an ordinary answer; passing error keeps the test from throwing.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const std::string file = printableText(path.string());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelerError(file + ": cannot be opened");
  // Fields the file leaves out keep these values, but an unknown field name is an error.
  LeafSettings settings = leafPresets().front().settings;
  try {
    const nlohmann::json document = nlohmann::json::parse(in);
    if (!document.is_object()) throw ModelerError("expects an object of leaf fields to values");
    for (const auto& [field, value] : document.items()) setLeafFieldValue(settings, field, value);
  } catch (const nlohmann::json::exception& e) {
    throw ModelerError(file + ": not valid JSON (" + printableText(e.what()) + ")");
  } catch (const ModelerError& e) {
    throw ModelerError(file + ": " + e.what());
  }
  return settings;
}

void storeLeafSettings(const PresetStore& store, std::string_view name, const std::optional<LeafSettings>& settings) {
  const std::filesystem::path path = leafSettingsPath(store, name);
  if (settings) return writeFileAtomically(path, leafSettingsText(*settings));
  std::error_code error;
  // Removing a file that is not there sets no error, so clearing twice succeeds.
  std::filesystem::remove(path, error);
  if (error) throw ModelerError(printableText(path.string()) + ": cannot be removed (" + error.message() + ")");
}

}  // namespace gc::modeler
