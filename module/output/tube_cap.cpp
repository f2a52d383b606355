/*
 * Fans four triangles from the ring to one shared apex, with per-polygon values where a single
 * point value cannot fit every triangle.
 */
#include "output/tube_cap.h"

#include <array>

#include "output/point_maps.h"
#include "output/ring_quads.h"

namespace gc {

void writeTubeCap(host::MeshEdit& mesh, const TubeRing& ring, GCPointID apex, CapSide side, const char* surface,
                  bool subdivide, double v) {
  const char* tag = tubeColourTag(surface);
  const float fv = static_cast<float>(v);
  for (int i = 0; i < 4; ++i) {
    const int j = i == 3 ? 0 : i + 1;
    const std::array points = side == CapSide::Tip ? std::array{ring[i], ring[j], apex}
                                                   : std::array{ring[j], ring[i], apex};
    GCPolygonID polygon = mesh.addPolygon(tubePolygonType(subdivide), surface, points);
    if (tag != nullptr) mesh.tagPolygon(polygon, GC_TYPE_COLR, tag);
    // Triangle 0 keeps the apex's point value 0.125; triangle 2, say, needs 2 × 0.25 + 0.125 =
    // 0.625.
    if (i > 0) {
      mesh.setPolygonPointMap(apex, polygon, GC_VMAP_TXUV, kBranchMapName,
                              std::array{static_cast<float>(i * 0.25 + 0.125), fv});
    }
    // Corner 0 has u = 0 as its point value, so the last triangle would otherwise run from 0.75
    // back to 0.
    if (j == 0) mesh.setPolygonPointMap(ring[0], polygon, GC_VMAP_TXUV, kBranchMapName, std::array{1.0f, fv});
  }
}

}  // namespace gc
