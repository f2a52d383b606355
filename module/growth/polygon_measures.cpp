/*
 * Measures captured polygons by looping over their vertices: areas summed from triangles, the
 * greatest height and the bounding box. Records without a vertex array add nothing.
 */
#include "growth/polygon_measures.h"

#include <cmath>

namespace gc {

double triangleArea(const Vec3& a, const Vec3& b, const Vec3& c) {
  const double ab = distance(a, b);
  const double bc = distance(b, c);
  const double ca = distance(c, a);
  // Half the perimeter. Sides 3, 4 and 5 give s = 6, the product 3 · 6 · 2 · 1 = 36 and the area
  // 6.
  const double s = (ab + bc + ca) * 0.5;
  const double product = (s - ab) * s * (s - bc) * (s - ca);
  if (product < 0.0) return 0.0;
  return std::sqrt(product);
}

double polygonArea(const SourcePolygon& polygon) {
  if (polygon.vertexCount < 3 || !polygon.vertices) return 0.0;
  const Vec3* v = polygon.vertices.get();
  double area = 0.0;
  // A polygon of n vertices gives n − 2 triangles; four vertices give (0, 1, 2) and (0, 2, 3).
  for (int k = 2; k < polygon.vertexCount; ++k) area += triangleArea(v[0], v[k - 1], v[k]);
  return area;
}

double totalArea(const SourcePolygon* polygons, int count) {
  double area = 0.0;
  for (int i = 0; i < count; ++i) area += polygonArea(polygons[i]);
  return area;
}

double highestPoint(const SourcePolygon* polygons, int count) {
  double top = 0.0;
  for (int i = 0; i < count; ++i) {
    const SourcePolygon& polygon = polygons[i];
    if (!polygon.vertices) continue;
    for (int k = 0; k < polygon.vertexCount; ++k) {
      // A NaN height fails the comparison and is passed over.
      if (polygon.vertices[k].y > top) top = polygon.vertices[k].y;
    }
  }
  return top;
}

NodeBox polygonBounds(const SourcePolygon* polygons, int count) {
  NodeBox box;
  for (int i = 0; i < count; ++i) {
    const SourcePolygon& polygon = polygons[i];
    if (!polygon.vertices) continue;
    for (int k = 0; k < polygon.vertexCount; ++k) {
      if (isFinite(polygon.vertices[k])) include(box, polygon.vertices[k]);
    }
  }
  return box;
}

}  // namespace gc
