#pragma once

#include "geometry/vec3.h"
#include "host/mesh_edit.h"
#include "output/tube_ring.h"

namespace gc {

// Which way a cap closes a tube: past its last ring (a tip) or before its
// first (a foot).
enum class CapSide { Tip, Foot };

// Closes a tube's end ring with a four-sided pyramid: apex is an existing
// point on the tube's axis beyond the ring, joined to each side of the ring
// by a triangle of tubePolygonType(subdivide) on surface, tagged as the
// ring-quad step tags its quads, and facing out of the tube (for a tip the
// triangles run [ring[i], ring[j], apex], for a foot [ring[j], ring[i],
// apex]).
//
// The texture runs around the cap as around the ring: the apex takes u =
// 0.125 as its point value, and in triangle i the per-polygon value (i ×
// 0.25 + 0.125, v); the triangle from corner 3 to corner 0 also gives
// corner 0 the per-polygon value (1, v), as the ring-quad step's seam does.
void writeTubeCap(host::MeshEdit& mesh, const TubeRing& ring, GCPointID apex, CapSide side, const char* surface,
                  bool subdivide, double v);

}  // namespace gc
