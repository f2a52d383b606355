#pragma once

#include "modeler/foreground_layer.h"

namespace gc::modeler {

// The map of bark picture coordinates on the tubes, in metres.
inline constexpr const char* kBarkUvMap = "GC_bark_uv";

// Adds "GC_bark_uv" (TXUV) to the tube polygons of the layer ("GC_trunk",
// "GC_twig", "GC_root"), from their "GC_branch" values: v × referenceLength
// (metres along the tree, as "GC_branch" v counts them), and u × the
// perimeter of the point's own ring (metres around it), where a ring's
// perimeter is the length of a ring edge of a polygon (two corners of equal
// v a quarter turn apart) over its quarter turn. So a tiling bark keeps its
// scale on thick trunks and thin twigs alike. A point off every ring edge (a
// cap's apex) takes the perimeter of a ring point of a polygon it is on.
// Corner values of "GC_branch" (the seams) give corner values; "GC_branch"
// itself stays as it is. Finishes the layer again.
void addBarkUv(ForegroundLayer& layer, double referenceLength);

}  // namespace gc::modeler
