#pragma once

#include <string>

#include "modeler/foreground_layer.h"
#include "modeler/gltf_writer.h"
#include "modeler/growth_report.h"
#include "studio/server/studio_leaves.h"

namespace gc::cli {

// The shown tree as a game engine takes it, for the page's wind and levels
// of detail: a .glb of levelCount levels (1 – 8), with wind data when
// withWind, the leaves placed again as the dressing placed them. Throws
// StudioRequestError 400 for a level count out of range, 409 without output
// trees (no tree built yet).
std::string studioGameTree(const modeler::ForegroundLayer& layer, const std::optional<modeler::OutputTrees>& trees,
                           const StudioLeaves& leaves, const modeler::GlbPictures& pictures, int levelCount,
                           bool withWind);

}  // namespace gc::cli
