/*
 * Holds the one shared set of captured polygons, initially empty.
 */
#include "growth/source_polygon.h"

namespace gc {

CapturedPolygons& sourcePolygons() {
  static CapturedPolygons polygons;
  return polygons;
}

}  // namespace gc
