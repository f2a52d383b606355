#pragma once

#include <cstddef>
#include <vector>

#include "modeler/foreground_layer.h"
#include "modeler/leaf_placement.h"
#include "modeler/wind_data.h"

namespace gc::modeler {

// One reduced level of detail of a tree: a layer of our own and the wind data
// of its points.
struct DetailLevel {
  ForegroundLayer layer;
  WindData wind;
};

// The share of the full tree's triangles each further level keeps of the one
// before: the second level keeps about 37 %, the third about 14 %.
inline constexpr double kLevelShare = 0.37;

// The triangles of the layer's polygons (a polygon of n ≥ 3 points: n − 2).
std::size_t triangleCount(const ForegroundLayer& layer);

// Levels 1 … count − 1 of the tree in full (the layer the tool wrote, dressed
// with placement), each built anew from the output trees: tubes of square
// rings like the tool's on "GC_trunk" and "GC_twig", with "GC_branch" and,
// when full has it, "GC_bark_uv", and the leaf cards on "GC_leaf" with
// "GC_leaf_uv".
//
// Level k aims at kLevelShare^k of full's triangles, tubes and leaves alike.
// Tubes: rings closer than k times the trees' mean segment to the last kept
// one are merged into the next (a chain keeps its first and last ring), and
// the chains are taken thickest first (by the radius written at their base)
// while they fit the tubes' share, a chain only with the chain it leaves; the
// trunks always. Leaves: each kept by a seeded draw of its own with the
// level's share, scaled about its base by 1 / √share so that the crown keeps
// its leaf area. A tree in full without tubes (a skeleton) gets levels
// without tubes.
std::vector<DetailLevel> reducedLevels(const ForegroundLayer& full, const TreeWind& wind,
                                       const LeafPlacement& placement, int count);

}  // namespace gc::modeler
