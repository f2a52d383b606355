#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "modeler/leaf_settings.h"

namespace gc::cli {

// The grow options that ask for leaves and for a leaf picture of one's own.
inline constexpr const char* kLeavesOption = "--leaves";
inline constexpr const char* kLeafTextureOption = "--leaf-texture";

// Whether and how the command dresses its tree with leaves.
struct LeafRequest {
  bool on = false;
  modeler::LeafSettings settings;
};

// The request of --leaves KIND (any letter case; "none" for off; empty for
// the leaves a stored preset carries, presetLeaves, or none), then the leaf
// fields of the parameters file (fileValues, an object), then the leaf
// assignments among sets ("leaves.FIELD=VALUE"), each over the kind's
// defaults (or the preset's settings when no kind is given). Throws
// modeler::ModelerError for an unknown kind, a bad field or value, or leaf
// fields without leaves.
LeafRequest leafRequest(std::string_view kind, const nlohmann::json& fileValues, const std::vector<std::string>& sets,
                        const std::optional<modeler::LeafSettings>& presetLeaves = std::nullopt);

// True for a --set assignment of a leaf field.
bool isLeafAssignment(std::string_view assignment);

}  // namespace gc::cli
