#pragma once

#include "geometry/vec3.h"
#include "growth/node_box.h"
#include "growth/source_polygon.h"

namespace gc {

// Area of the triangle A, B, C by Heron's formula. Three points on one line
// can round the product under the root below zero; that counts as area 0.
double triangleArea(const Vec3& a, const Vec3& b, const Vec3& c);

// Area of a captured polygon as a fan of triangles from its first vertex.
// Exact only for convex, planar polygons; 0 for a record with fewer than
// three vertices or without a vertex array.
double polygonArea(const SourcePolygon& polygon);

// Sum of polygonArea over the first count records, in index order.
double totalArea(const SourcePolygon* polygons, int count);

// The greatest y of any vertex of the first count records, never below 0
// (so 0 for no records or a shape entirely below the ground).
double highestPoint(const SourcePolygon* polygons, int count);

// The box around every finite vertex of the first count records; an empty
// box (low above high) when there is none.
NodeBox polygonBounds(const SourcePolygon* polygons, int count);

}  // namespace gc
