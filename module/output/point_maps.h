#pragma once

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

// Writes the vertex maps of one tube point; called straight after the point
// is created.
//
// In this order: "GC_range" = range when the context's assignRangeMap is
// exactly 1; "GC_thick" = thick when its assignThickMap is exactly 1;
// "GC_branch" = (u, v); then, only when a component of vector is not 0,
// "GC_vectors" = vector rounded to single precision and "GC_density" =
// (density0, density1) as floats.
void writePointMaps(const OutputContext& context, host::MeshEdit& mesh, GCPointID point, float range, float thick,
                    float u, float v, const Vec3& vector, int density0, int density1);

}  // namespace gc
