#pragma once

#include "modeler/foreground_layer.h"

namespace gc::modeler {

// The refinement levels a subdivided export may ask for: each level makes
// four faces of every quad, so the top level gives 256 faces a cage quad.
inline constexpr int kMaxSubdivisionLevel = 4;
// The refinement of an export unless asked otherwise: smooth in close-up at
// 16 faces a patch.
inline constexpr int kDefaultSubdivisionLevel = 2;

// Whether the layer holds subdivision patches (PTCH polygons).
bool holdsPatches(const ForegroundLayer& layer);

// The finished layer with its subdivision patches refined `levels` times by
// Catmull-Clark (1 to kMaxSubdivisionLevel), as ordinary faces:
//
// - Every refined face keeps its patch's surface and tags. Other polygons are
//   carried over unchanged on their own copies of their points, in the
//   layer's polygon order; points no polygon uses are left out.
// - Open edges (tube ends, the foot) follow smooth boundary curves that stay
//   open; no point is pinned as a corner.
// - Maps with per-polygon values (the texture map with its seams) are
//   face-varying and interpolate bilinearly inside each patch, so a refined
//   corner's value lies within the range of its patch's corner values and
//   seams stay where they are. Maps of point values only interpolate with the
//   points. Either way a refined point carries a map's value when at least
//   half of its weight comes from cage points that have one, and the value is
//   the weighted mean of those.
//
// Throws ModelerError when the layer cannot be refined (a polygon naming a
// point the layer lacks, or topology the refiner rejects).
ForegroundLayer subdividedLayer(const ForegroundLayer& layer, int levels);

}  // namespace gc::modeler
