#include "growth/polygon_point.h"

#include <vector>

#include "geometry/segment_frame.h"

namespace gc {

namespace {

// z where the edge a → b meets the line x = X (extended past the edge if need
// be). An edge lying on the line has no single crossing; it takes a's z.
double crossingZ(const Vec3& a, const Vec3& b, double x) {
  if (a.x == b.x) return a.z;
  return (x - a.x) / (a.x - b.x) * (a.z - b.z) + a.z;
}

bool crosses(const Vec3& a, const Vec3& b, double x) {
  return (a.x <= x && b.x >= x) || (a.x >= x && b.x <= x);
}

}  // namespace

Vec3 randomPointOn(const SourcePolygon& polygon, RandomSource& generator) {
  const int n = polygon.vertexCount;
  if (n < 3 || !polygon.vertices) return {};
  const Vec3* vertices = polygon.vertices.get();

  // Lay the polygon flat: the first edge along +X, the polygon in the x-z plane.
  SegmentFrame frame;
  frame.axisX = vertices[1] - vertices[0];
  frame.axisY = normalized(polygon.normal);
  frame.axisZ = cross(frame.axisX, frame.axisY);
  frame.computeAngles();
  std::vector<Vec3> local(vertices, vertices + n);
  frame.toLocal(local.data(), n, vertices[0]);

  double minX = local[0].x;
  double maxX = local[0].x;
  for (const Vec3& v : local) {
    if (v.x > maxX) maxX = v.x;
    if (v.x < minX) minX = v.x;
  }

  double x = generator.realBetween(minX, maxX);
  // lo + u·(hi − lo) can round one ulp past hi, where no edge reaches.
  if (x > maxX) x = maxX;

  double z[2] = {0.0, 0.0};
  int found = 0;
  for (int k = 1; k < n && found < 2; ++k) {
    if (crosses(local[k - 1], local[k], x)) z[found++] = crossingZ(local[k - 1], local[k], x);
  }
  if (found < 2) z[found++] = crossingZ(local[n - 1], local[0], x);

  Vec3 point{x, 0.0, generator.realBetween(z[0], z[1])};
  frame.toWorld(&point, 1, vertices[0]);
  return point;
}

}  // namespace gc
