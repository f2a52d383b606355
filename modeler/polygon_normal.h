#pragma once

#include <array>
#include <span>

namespace gc::modeler {

// Newell's normal of a polygon, made unit length.
//
// For i = 0 … n − 1 with j = (i + 1) mod n, summed in that order from 0.0:
// nx += (yi − yj)(zi + zj), ny += (zi − zj)(xi + xj), nz += (xi − xj)(yi + yj);
// then each component is divided by the length. A polygon whose sum has
// length exactly 0 (fewer than three points, or collinear ones) gets the zero
// vector.
std::array<double, 3> newellNormal(std::span<const std::array<double, 3>> vertices);

}  // namespace gc::modeler
