/*
 * Writes the vertex maps of one tube point: range and thickness only where the context asks for
 * them, the branch texture value in every case.
 */
#include "output/point_maps.h"

#include <array>

namespace gc {

void writePointMaps(const OutputContext& context, host::MeshEdit& mesh, GCPointID point, float range, float thick,
                    float u, float v, const Vec3& vector, int density0, int density1) {
  if (context.assignRangeMap == 1) mesh.setPointMap(point, GC_VMAP_WGHT, kRangeMapName, std::array{range});
  if (context.assignThickMap == 1) mesh.setPointMap(point, GC_VMAP_WGHT, kThickMapName, std::array{thick});
  mesh.setPointMap(point, GC_VMAP_TXUV, kBranchMapName, std::array{u, v});
  // A zero vector skips both maps, so the densities count only beside a vector with some component
  // other than 0.
  if (vector != 0.0) {
    const std::array values{static_cast<float>(vector.x), static_cast<float>(vector.y), static_cast<float>(vector.z)};
    mesh.setPointMap(point, GC_VMAP_GCVT, kVectorsMapName, values);
    mesh.setPointMap(point, GC_VMAP_GCLD, kDensityMapName,
                     std::array{static_cast<float>(density0), static_cast<float>(density1)});
  }
}

}  // namespace gc
