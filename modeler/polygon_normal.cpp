/*
 * Sums one term per edge, including the one from last vertex to first: the square (0,0,0),
 * (1,0,0), (1,1,0), (0,1,0) sums to (0,0,2) and yields (0,0,1).
 */
#include "modeler/polygon_normal.h"

#include <cmath>

namespace gc::modeler {

std::array<double, 3> newellNormal(std::span<const std::array<double, 3>> vertices) {
  double nx = 0.0;
  double ny = 0.0;
  double nz = 0.0;
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = vertices[i];
    const auto& b = vertices[(i + 1) % n];
    nx += (a[1] - b[1]) * (a[2] + b[2]);
    ny += (a[2] - b[2]) * (a[0] + b[0]);
    nz += (a[0] - b[0]) * (a[1] + b[1]);
  }
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length == 0.0) return {0.0, 0.0, 0.0};
  return {nx / length, ny / length, nz / length};
}

}  // namespace gc::modeler
