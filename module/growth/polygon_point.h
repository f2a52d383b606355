#pragma once

#include "geometry/random_source.h"
#include "geometry/vec3.h"
#include "growth/source_polygon.h"

namespace gc {

// A random point on a captured polygon, in layer coordinates.
//
// The polygon is laid flat in the frame of its first edge and its normal; x
// is drawn across the polygon's x-extent, then z along the chord at that x
// between the first two edge crossings. Not uniform by area, and for a
// concave polygon the chord may leave it. A polygon with fewer than three
// vertices, or without a vertex array, gives the origin and draws nothing.
// Draws: x, then z, each skipped when its two bounds are equal.
Vec3 randomPointOn(const SourcePolygon& polygon, RandomSource& generator);

}  // namespace gc
