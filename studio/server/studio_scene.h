#pragma once

#include <string>
#include <vector>

#include "modeler/background_layer.h"
#include "modeler/foreground_layer.h"

namespace gc::cli {

// The foreground layer as the page's 3D view draws it, one line of JSON:
//   {"pointCount": n, "polygonCount": m,
//    "points": [x, y, z, ...],
//    "lines": [a, b, ...],
//    "surfaces": [{"name": "GC_trunk", "triangles": [a, b, c, ...]}, ...]}
// Coordinates as single-precision numbers (the view needs no more); two-point
// polygons are the skeleton's lines; faces and patches of three or more
// points are split into triangle fans and grouped by surface, in the order
// the surfaces first appear ("" for polygons without one). One-point
// polygons are not drawn.
std::string treeSceneText(const modeler::ForegroundLayer& layer);

// The background layers as a wireframe, one line of JSON:
//   {"points": [x, y, z, ...], "lines": [a, b, ...]}
// with the points of every layer in order and each polygon edge once.
std::string crownSceneText(const std::vector<modeler::BackgroundLayer>& layers);

}  // namespace gc::cli
