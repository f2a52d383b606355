#pragma once

#include <nlohmann/json.hpp>

namespace gc::cli {

// The leaf options for programs that lay them out themselves (the "leaves"
// member of `grovecraft panel --json`): the grow options that choose the
// kind and the picture, the kinds ("none" first), and every leaf field with
// its --set name, label, meaning, unit, kind of value, range, choices and
// its default for each kind, all from the one leaf field table.
nlohmann::ordered_json leafPanelJson();

}  // namespace gc::cli
