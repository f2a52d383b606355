#pragma once

#include <memory>
#include <vector>

#include "growth/polygon_point.h"
#include "growth/source_polygon.h"

namespace gc {

// FlatPolygonCache: captured polygons laid flat, kept from one growth to the
// next.
//
// Every build captures the crown again, usually unchanged, and laying a
// polygon flat costs several turns' sines and cosines. A polygon is laid flat
// again only when its vertices or normal differ in any bit from the ones it
// was laid flat from, so what a draw reads is what flattenPolygon would give.
class FlatPolygonCache {
 public:
  // Fits the cache to polygonCount polygons; slots past it are dropped.
  void resize(int polygonCount);

  // Polygon g of polygons, laid flat: the kept one when g's polygon is
  // unchanged. g must be below the count of the last resize.
  const FlatPolygon& flat(const SourcePolygon* polygons, int g);

  // Drops every polygon kept.
  void clear() { slots_.clear(); }

 private:
  struct Slot {
    std::unique_ptr<FlatPolygon> flat;  // none until first asked for
    bool hasVertices = false;
    std::vector<Vec3> vertices;  // what flat was laid from
    Vec3 normal;
  };

  std::vector<Slot> slots_;
};

}  // namespace gc
