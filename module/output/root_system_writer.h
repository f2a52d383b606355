#pragma once

#include "geometry/vec3.h"
#include "host/mesh_edit.h"
#include "output/output_context.h"
#include "output/tube_ring.h"

namespace gc {

// Writes the root system that buildRoots left in the context: a pair of
// socket points per root direction, the tube of every root, and the junction
// band between the trunk's lowest ring and the upper sockets.
//
// trunkBottomRing is the trunk's lowest ring, already written, with corner 2
// facing x ≥ 0, z ≤ 0 of the root system's own (unturned) coordinates,
// corner 3 x ≤ 0, z ≤ 0, corner 0 x ≤ 0, z ≥ 0 and corner 1 x ≥ 0, z ≥ 0.
// Every position of the root system is turned with rotateY by turn and then
// moved by offset (the trunk's base). Points: 2 sockets and 24 tube points
// per root; polygons: 24 quads per root on "GC_root", then numberOfRoots + 1
// junction polygons on "GC_trunk" (fan triangles and the closing triangle
// and quads), untagged, some with texture seam values. Sets the context's
// quadrantBounds from the unturned directions.
//
// Writes nothing when trunkBottomRing is null, when the context holds no root
// system, or when numberOfRoots is below kMinimumRootCount (the junction has
// no sound shape then). Leaves out the junction when the socket ring does not
// run through the four quadrants from +x (a socket radius of 0 or below).
void writeRootSystem(OutputContext& context, host::MeshEdit& mesh, bool subdivide, const TubeRing* trunkBottomRing,
                     const Vec3& offset, double turn);

}  // namespace gc
