#pragma once

#include "modeler/foreground_layer.h"
#include "modeler/leaf_placement.h"

namespace gc::modeler {

// The surface of leaf polygons and the map of their picture coordinates.
inline constexpr const char* kLeafSurface = "GC_leaf";
inline constexpr const char* kLeafUvMap = "GC_leaf_uv";

// Adds every card of the placement to the layer, after what is there: four
// new points and one FACE on "GC_leaf" a card, its corners in card order,
// and the points' "GC_leaf_uv" values (TXUV) (0, 0), (1, 0), (1, 1), (0, 1).
// Finishes the layer again.
void addLeafCards(ForegroundLayer& layer, const LeafPlacement& placement);

}  // namespace gc::modeler
