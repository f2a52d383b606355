#pragma once

#include <string>
#include <vector>

#include "modeler/background_layer.h"
#include "modeler/foreground_layer.h"

namespace gc::cli {

// The foreground layer as the page's 3D view draws it, as bytes the page
// views in place (every number little-endian):
//   a uint32, the length H of the header (a multiple of 4);
//   the header, H bytes of JSON padded with spaces:
//     {"pointCount": n, "polygonCount": m, "lineIndices": L,
//      "surfaces": [{"name": "GC_trunk", "triangleIndices": T}, ...]};
//   the points, 3n float32 (x, y, z each);
//   the lines, L uint32 point indices (a, b, ...);
//   each surface's triangles in turn, T uint32 point indices (a, b, c, ...);
//   with "uvs": true in the header (a dressed tree), each point's picture
//   coordinates, 2n float32: "GC_leaf_uv" on leaves, else "GC_bark_uv".
// Coordinates in single precision (the view needs no more); two-point
// polygons are the skeleton's lines; faces and patches of three or more
// points are split into triangle fans and grouped by surface, in the order
// the surfaces first appear ("" for polygons without one). One-point
// polygons are not drawn.
std::string treeSceneBytes(const modeler::ForegroundLayer& layer);

// The background layers as a wireframe, one line of JSON:
//   {"points": [x, y, z, ...], "lines": [a, b, ...]}
// with the points of every layer in order and each polygon edge once.
std::string crownSceneText(const std::vector<modeler::BackgroundLayer>& layers);

}  // namespace gc::cli
