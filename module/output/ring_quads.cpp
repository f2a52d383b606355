#include "output/ring_quads.h"

#include <array>
#include <cstring>

#include "output/point_maps.h"

namespace gc {

const char* tubeColourTag(const char* surface) {
  // The writers pass the names themselves: the pointers decide without a
  // comparison of the texts.
  if (surface == kTwigSurface) return "Blue";
  if (surface == kTrunkSurface) return "Brown";
  if (surface == kRootSurface) return nullptr;
  if (std::strcmp(surface, kTwigSurface) == 0) return "Blue";
  if (std::strcmp(surface, kTrunkSurface) == 0) return "Brown";
  return nullptr;
}

void writeRingQuads(host::MeshEdit& mesh, const TubeRing& previousRing, const TubeRing& currentRing,
                    const char* surface, bool subdivide, double vCurrent, double vPrevious) {
  const char* tag = tubeColourTag(surface);
  GCPolygonID polygon = nullptr;
  for (int i = 0; i < 4; ++i) {
    const int j = i == 3 ? 0 : i + 1;
    const std::array points{previousRing[i], previousRing[j], currentRing[j], currentRing[i]};
    polygon = mesh.addPolygon(tubePolygonType(subdivide), surface, points);
    if (tag != nullptr) mesh.tagPolygon(polygon, GC_TYPE_COLR, tag);
  }
  // The quad from corner 3 back to corner 0 closes the texture seam.
  mesh.setPolygonPointMap(currentRing[0], polygon, GC_VMAP_TXUV, kBranchMapName,
                          std::array{1.0f, static_cast<float>(vCurrent)});
  mesh.setPolygonPointMap(previousRing[0], polygon, GC_VMAP_TXUV, kBranchMapName,
                          std::array{1.0f, static_cast<float>(vPrevious)});
}

}  // namespace gc
