#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "modeler/leaf_settings.h"

namespace gc::cli {

// The studio's leaves: off ("none") or a kind, with the settings the user
// tuned from the kind's defaults.
struct StudioLeaves {
  std::string kind = "none";
  modeler::LeafSettings settings;
  int revision = 0;  // one more for every change, so the page knows to show the tree again

  bool on() const { return kind != "none"; }
};

// Applies one request of the page: {"kind": KIND} picks a kind (or "none")
// with its defaults; {"field": "leaves.NAME", "value": V} sets one field (a
// number, or a choice's text). Throws StudioRequestError 400 naming the
// problem; a refused request changes nothing.
void editStudioLeaves(StudioLeaves& leaves, const nlohmann::json& request);

// The leaves a preset was stored with, or none for a preset stored without:
// the kind of their picture with the stored settings, one revision on from
// before.
StudioLeaves presetLeaves(const std::optional<modeler::LeafSettings>& stored, const StudioLeaves& before);

// What the page's Leaves section shows: {"kind", "revision", "kinds": ["none", ...],
// "fields": [{"name", "description", "unit", "minimum", "maximum", "choices",
// "value"}, ...]} in the order of the leaf fields.
nlohmann::ordered_json studioLeavesState(const StudioLeaves& leaves);

}  // namespace gc::cli
