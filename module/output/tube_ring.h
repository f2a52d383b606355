#pragma once

#include <array>

#include "host/plugin_interface.h"

namespace gc {

// TubeRing: the four points of one square ring of a tube, by corner 0 to 3 in
// the corner order of makeSquareRing. Every tube, roots and trunk included,
// is a run of such rings joined by four-sided polygons.
using TubeRing = std::array<GCPointID, 4>;

// The polygon type of every tube polygon: subdivision patches (PTCH) for
// "SubD", ordinary faces (FACE) for "Polygonal".
constexpr GCTypeCode tubePolygonType(bool subdivide) { return subdivide ? GC_TYPE_PTCH : GC_TYPE_FACE; }

}  // namespace gc
