#pragma once

#include <cstddef>

#include "modeler/foreground_layer.h"
#include "modeler/growth_report.h"
#include "modeler/leaf_settings.h"

namespace gc::modeler {

// What dressing a tree added.
struct TreeDressing {
  std::size_t leaves = 0;
  std::size_t cards = 0;
};

// Dresses the tree in the layer from the output trees the module reported:
// gives the tubes bark coordinates (addBarkUv), then places leaves by
// settings and adds their cards (placeLeaves, addLeafCards). The tool's own
// points, polygons and maps stay as they are.
TreeDressing dressTree(ForegroundLayer& layer, const OutputTrees& trees, const LeafSettings& settings);

}  // namespace gc::modeler
