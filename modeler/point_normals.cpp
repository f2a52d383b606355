/*
 * Adds the unscaled Newell normal of each usable polygon to the sums of its corner points, then
 * scales each point's sum to unit length. The unscaled normal is twice as long as the polygon's
 * area, which is what makes larger polygons weigh more.
 */
#include "modeler/point_normals.h"

#include <cmath>

namespace gc::modeler {

std::vector<std::array<float, 3>> smoothPointNormals(const ForegroundLayer& layer) {
  const auto& points = layer.points();
  std::vector<std::array<double, 3>> sums(points.size(), {0.0, 0.0, 0.0});
  for (const PolygonRecord& polygon : layer.polygons()) {
    const std::span<const std::uint32_t> corners = layer.pointsOf(polygon);
    if (corners.size() < 3) continue;
    // One unknown index drops the whole polygon, before its corners are used to index points or
    // sums.
    bool known = true;
    for (std::uint32_t point : corners) known = known && point < points.size();
    if (!known) continue;
    std::array<double, 3> n{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const auto& a = points[corners[i]];
      const auto& b = points[corners[(i + 1) % corners.size()]];
      n[0] += (a[1] - b[1]) * (a[2] + b[2]);
      n[1] += (a[2] - b[2]) * (a[0] + b[0]);
      n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    for (std::uint32_t point : corners) {
      for (std::size_t k = 0; k < 3; ++k) sums[point][k] += n[k];
    }
  }
  std::vector<std::array<float, 3>> normals;
  normals.reserve(sums.size());
  for (const auto& sum : sums) {
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    // The negated test catches a NaN length as well as zero, and isfinite an infinite one, so the
    // division never sees them.
    if (!(length > 0.0) || !std::isfinite(length)) {
      normals.push_back({0.0f, 1.0f, 0.0f});
    } else {
      normals.push_back({static_cast<float>(sum[0] / length), static_cast<float>(sum[1] / length),
                         static_cast<float>(sum[2] / length)});
    }
  }
  return normals;
}

}  // namespace gc::modeler
