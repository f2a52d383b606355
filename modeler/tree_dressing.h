#pragma once

#include "modeler/foreground_layer.h"
#include "modeler/growth_report.h"
#include "modeler/leaf_placement.h"
#include "modeler/leaf_settings.h"

namespace gc::modeler {

// Dresses the tree in the layer from the output trees the module reported:
// gives the tubes bark coordinates (addBarkUv), then places leaves by
// settings and adds their cards (placeLeaves, addLeafCards). The tool's own
// points, polygons and maps stay as they are. Returns the placement, for
// the levels of detail and the wind data that follow the same leaves.
LeafPlacement dressTree(ForegroundLayer& layer, const OutputTrees& trees, const LeafSettings& settings);

}  // namespace gc::modeler
