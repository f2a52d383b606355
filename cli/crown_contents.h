#pragma once

#include <optional>
#include <string>

#include "modeler/background_layer.h"

namespace gc::cli {

// Whether the crown holds a face of three or more points, which is what the
// tool grows a tree over.
bool hasUsableFace(const modeler::BackgroundLayer& crown);

// For a crown without such a face, one line naming its file and what it
// held instead: "lines.obj: no faces of three or more points (2 lines)".
// Nothing for a crown that has one.
std::optional<std::string> unusableCrownNote(const modeler::BackgroundLayer& crown);

}  // namespace gc::cli
