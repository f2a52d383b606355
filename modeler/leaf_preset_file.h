#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "modeler/leaf_settings.h"
#include "modeler/preset_store.h"

namespace gc::modeler {

// The leaf settings a stored preset carries, in a file of their own beside
// the tool's record: NAME.leaves.json in the presets folder, an object of
// every leaf field ("leaves.density": 40, "leaves.shape": "card", ...). The
// record itself is the tool's and never changes.
std::filesystem::path leafSettingsPath(const PresetStore& store, std::string_view name);

// The file's text: every field in the order of leafFields, one a line.
std::string leafSettingsText(const LeafSettings& settings);

// The settings of the preset's leaf file over the defaults of the first
// kind, or nothing when the preset has none. Throws ModelerError naming the
// file for bad JSON or a bad field.
std::optional<LeafSettings> readLeafSettings(const PresetStore& store, std::string_view name);

// Writes the preset's leaf file atomically, or removes it when settings is
// empty (a preset stored without leaves carries none).
void storeLeafSettings(const PresetStore& store, std::string_view name, const std::optional<LeafSettings>& settings);

}  // namespace gc::modeler
