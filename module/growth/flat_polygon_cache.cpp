#include "growth/flat_polygon_cache.h"

#include <cstring>

namespace gc {

namespace {

// Bit for bit, so that −0 differs from 0 and a NaN matches itself.
bool sameBits(const Vec3* a, const Vec3* b, std::size_t count) {
  return count == 0 || std::memcmp(a, b, count * sizeof(Vec3)) == 0;
}

}  // namespace

void FlatPolygonCache::resize(int polygonCount) { slots_.resize(static_cast<std::size_t>(polygonCount)); }

const FlatPolygon& FlatPolygonCache::flat(const SourcePolygon* polygons, int g) {
  const SourcePolygon& polygon = polygons[g];
  Slot& slot = slots_[static_cast<std::size_t>(g)];
  // flattenPolygon reads the vertices, their count and the normal, nothing else.
  const bool hasVertices = polygon.vertices != nullptr;
  const std::size_t count = hasVertices && polygon.vertexCount > 0 ? static_cast<std::size_t>(polygon.vertexCount) : 0;
  if (slot.flat && slot.hasVertices == hasVertices && slot.vertices.size() == count &&
      sameBits(&slot.normal, &polygon.normal, 1) && sameBits(slot.vertices.data(), polygon.vertices.get(), count)) {
    return *slot.flat;
  }
  // The key first and the flat polygon last, so that running out of memory
  // half way leaves an empty slot rather than a stale one.
  slot.flat.reset();
  slot.hasVertices = hasVertices;
  slot.vertices.assign(polygon.vertices.get(), polygon.vertices.get() + count);
  slot.normal = polygon.normal;
  slot.flat = std::make_unique<FlatPolygon>(flattenPolygon(polygon));
  return *slot.flat;
}

}  // namespace gc
