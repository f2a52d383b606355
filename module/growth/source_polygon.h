#pragma once

#include <cstdint>
#include <memory>

#include "geometry/vec3.h"
#include "host/plugin_interface.h"

namespace gc {

// SourcePolygon: one usable background polygon, copied at the start of a build.
//
// vertexCount is at least 3 once captured; a record whose vertex array could
// not be allocated keeps vertices empty and counts as an empty polygon.
class SourcePolygon {
 public:
  SourcePolygon() = default;
  SourcePolygon(const SourcePolygon&) = delete;
  SourcePolygon& operator=(const SourcePolygon&) = delete;

  std::int32_t vertexCount = 0;
  std::unique_ptr<Vec3[]> vertices;
  Vec3 normal;
  GCPolygonID polygonId = nullptr;
};

// The captured polygons of the last build, allocated as one block, or none.
struct CapturedPolygons {
  std::unique_ptr<SourcePolygon[]> records;
  int count = 0;
};

}  // namespace gc
