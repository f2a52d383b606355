#pragma once

#include <array>
#include <vector>

#include "modeler/foreground_layer.h"

namespace gc::modeler {

// One smooth normal per point of the layer: the unit-length sum of the
// Newell normals (area-weighted) of every polygon of three or more points
// that uses the point, whatever its surface; (0, 1, 0) for a point in no
// such polygon or where the normals cancel. Points a polygon names that the
// layer lacks are passed over.
std::vector<std::array<float, 3>> smoothPointNormals(const ForegroundLayer& layer);

}  // namespace gc::modeler
