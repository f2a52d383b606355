#pragma once

#include <array>

#include "geometry/vec3.h"
#include "host/mesh_edit.h"
#include "output/output_context.h"

namespace gc {

// Names of the vertex maps of the tube output.
inline constexpr const char* kRangeMapName = "GC_range";      // WGHT, 1 value
inline constexpr const char* kThickMapName = "GC_thick";      // WGHT, 1 value
inline constexpr const char* kBranchMapName = "GC_branch";    // TXUV, (u, v)
inline constexpr const char* kVectorsMapName = "GC_vectors";  // GCVT, (x, y, z)
inline constexpr const char* kDensityMapName = "GC_density";  // GCLD, 2 integers as floats

// The map values of one tube point as the host is given them, in single
// precision. The points of one ring share all but u, so a writer fills
// this once per ring and changes uv[0] from corner to corner.
struct PointMapValues {
  std::array<float, 1> range{};
  std::array<float, 1> thick{};
  std::array<float, 2> uv{};
  std::array<float, 3> vector{};
  std::array<float, 2> density{};
  bool hasVector = false;  // a component of the vector is not 0
};

// The values from their sources: vector and the densities rounded to single
// precision.
inline PointMapValues pointMapValues(float range, float thick, float u, float v, const Vec3& vector, int density0,
                                     int density1) {
  PointMapValues values;
  values.range[0] = range;
  values.thick[0] = thick;
  values.uv = {u, v};
  values.hasVector = vector != 0.0;
  if (values.hasVector) {
    values.vector = {static_cast<float>(vector.x), static_cast<float>(vector.y), static_cast<float>(vector.z)};
    values.density = {static_cast<float>(density0), static_cast<float>(density1)};
  }
  return values;
}

// Writes the vertex maps of one tube point; called straight after the point
// is created.
//
// In this order: "GC_range" = range when the context's assignRangeMap is
// exactly 1; "GC_thick" = thick when its assignThickMap is exactly 1;
// "GC_branch" = (u, v); then, only when a component of the vector is not 0,
// "GC_vectors" = the vector and "GC_density" = (density0, density1).
inline void writePointMaps(const OutputContext& context, host::MeshEdit& mesh, GCPointID point,
                           const PointMapValues& values) {
  if (context.assignRangeMap == 1) mesh.setPointMap(point, GC_VMAP_WGHT, kRangeMapName, values.range);
  if (context.assignThickMap == 1) mesh.setPointMap(point, GC_VMAP_WGHT, kThickMapName, values.thick);
  mesh.setPointMap(point, GC_VMAP_TXUV, kBranchMapName, values.uv);
  if (values.hasVector) {
    mesh.setPointMap(point, GC_VMAP_GCVT, kVectorsMapName, values.vector);
    mesh.setPointMap(point, GC_VMAP_GCLD, kDensityMapName, values.density);
  }
}

// The same from the values' sources.
inline void writePointMaps(const OutputContext& context, host::MeshEdit& mesh, GCPointID point, float range,
                           float thick, float u, float v, const Vec3& vector, int density0, int density1) {
  writePointMaps(context, mesh, point, pointMapValues(range, thick, u, v, vector, density0, density1));
}

}  // namespace gc
