#pragma once

#include <memory>
#include <vector>

#include "geometry/frame_turns.h"
#include "geometry/random_source.h"
#include "geometry/segment_frame.h"
#include "geometry/vec3.h"
#include "growth/crossing_index.h"
#include "growth/source_polygon.h"

namespace gc {

// A captured polygon laid flat once for any number of point draws: the first
// edge along +X, the polygon in the x-z plane of the frame of that edge and
// the polygon's normal. Polygons of many vertices also get an index of their
// edges, so that a draw costs what it reads rather than the vertex count.
struct FlatPolygon {
  bool usable = false;  // three or more vertices and a vertex array
  SegmentFrame frame;
  FrameTurns turns{frame};   // the frame's, for turning drawn points back
  Vec3 origin;               // the first vertex, where the frame sits
  std::vector<Vec3> local;   // the vertices in the frame
  double minX = 0.0;
  double maxX = 0.0;
  std::unique_ptr<CrossingIndex> crossings;  // for polygons of many vertices only
};

// Lays polygon flat; a polygon with fewer than three vertices, or without a
// vertex array, is not usable.
FlatPolygon flattenPolygon(const SourcePolygon& polygon);

// A random point on a flattened polygon, in layer coordinates.
//
// x is drawn across the polygon's x-extent, then z along the chord at that x
// between the first two edge crossings (in vertex order; the closing edge is
// the fallback). Not uniform by area, and for a concave polygon the chord may
// leave it. An unusable polygon gives the origin and draws nothing.
// Draws: x, then z, each skipped when its two bounds are equal.
Vec3 randomPointOn(const FlatPolygon& polygon, RandomSource& generator);

}  // namespace gc
