#include "growth/polygon_point.h"

namespace gc {

namespace {

// Below this many vertices a plain scan of the edges is cheaper than an index.
constexpr int kIndexedVertexCount = 64;

// z where the edge a → b meets the line x = X (extended past the edge if need
// be). An edge lying on the line has no single crossing; it takes a's z.
double crossingZ(const Vec3& a, const Vec3& b, double x) {
  if (a.x == b.x) return a.z;
  return (x - a.x) / (a.x - b.x) * (a.z - b.z) + a.z;
}

bool crosses(const Vec3& a, const Vec3& b, double x) {
  return (a.x <= x && b.x >= x) || (a.x >= x && b.x <= x);
}

// The first edge k ≥ from (running from vertex k − 1 to k) that meets x = X, or 0.
int nextCrossing(const FlatPolygon& polygon, int from, double x) {
  if (polygon.crossings) return polygon.crossings->nextCrossing(from, x);
  const std::vector<Vec3>& local = polygon.local;
  for (int k = from; k < static_cast<int>(local.size()); ++k) {
    if (crosses(local[static_cast<std::size_t>(k - 1)], local[static_cast<std::size_t>(k)], x)) return k;
  }
  return 0;
}

}  // namespace

FlatPolygon flattenPolygon(const SourcePolygon& polygon) {
  FlatPolygon flat;
  const int n = polygon.vertexCount;
  if (n < 3 || !polygon.vertices) return flat;
  const Vec3* vertices = polygon.vertices.get();
  flat.usable = true;
  flat.origin = vertices[0];
  flat.frame.axisX = vertices[1] - vertices[0];
  flat.frame.axisY = normalized(polygon.normal);
  flat.frame.axisZ = cross(flat.frame.axisX, flat.frame.axisY);
  flat.frame.computeAngles();
  flat.turns = FrameTurns(flat.frame);
  flat.local.assign(vertices, vertices + n);
  flat.frame.toLocal(flat.local.data(), n, vertices[0]);

  flat.minX = flat.local[0].x;
  flat.maxX = flat.local[0].x;
  for (const Vec3& v : flat.local) {
    if (v.x > flat.maxX) flat.maxX = v.x;
    if (v.x < flat.minX) flat.minX = v.x;
  }
  if (n >= kIndexedVertexCount) flat.crossings = std::make_unique<CrossingIndex>(flat.local);
  return flat;
}

Vec3 randomPointOn(const FlatPolygon& polygon, RandomSource& generator) {
  if (!polygon.usable) return {};
  const std::vector<Vec3>& local = polygon.local;
  const int n = static_cast<int>(local.size());

  double x = generator.realBetween(polygon.minX, polygon.maxX);
  // lo + u·(hi − lo) can round one ulp past hi, where no edge reaches.
  if (x > polygon.maxX) x = polygon.maxX;

  double z[2] = {0.0, 0.0};
  int found = 0;
  for (int k = nextCrossing(polygon, 1, x); k != 0; k = nextCrossing(polygon, k + 1, x)) {
    z[found++] = crossingZ(local[static_cast<std::size_t>(k - 1)], local[static_cast<std::size_t>(k)], x);
    if (found == 2) break;
  }
  if (found < 2) z[found++] = crossingZ(local[static_cast<std::size_t>(n - 1)], local[0], x);

  Vec3 point{x, 0.0, generator.realBetween(z[0], z[1])};
  return polygon.turns.toWorld(point) + polygon.origin;
}

}  // namespace gc
