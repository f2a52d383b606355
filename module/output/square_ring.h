#pragma once

#include <array>

#include "geometry/vec3.h"

namespace gc {

// The square cross-section of a tube in a node's local frame, where local x
// runs along the segment.
//
// Fills ring with the corners (0, hy, hz), (0, −hy, hz), (0, −hy, −hz),
// (0, hy, −hz), in that order; then turns each corner with rotateZ by angleZ
// and with rotateY by angleY, each only when its angle is not 0. A radius r
// uses hz = hy = r: a square of side 2r.
void makeSquareRing(std::array<Vec3, 4>& ring, double hz, double hy, double angleZ, double angleY);

}  // namespace gc
