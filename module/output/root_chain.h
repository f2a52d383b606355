#pragma once

#include "geometry/segment_frame.h"
#include "geometry/vec3.h"
#include "host/mesh_edit.h"
#include "output/output_context.h"
#include "output/skeleton_node.h"
#include "output/tube_ring.h"

namespace gc {

// Writes the tube of one root, from node along left to the root's tip.
//
// Each node gets a ring: its frame has axisX along the node's segment and
// axisY = cross(the previous frame's axisZ, axisX), the first node's previous
// frame being parentFrame; its radius is branchThickness × the node's
// thickness. Every corner is turned with rotateY by turn and moved by offset
// before its point is made, and gets its maps at once (range −1, thick 0,
// "GC_branch" (corner × 0.25, (step + 1) / 10), no vector). Each ring is
// joined to the one before (previousRing for the first) on "GC_root". step
// counts the rings of the root, 0 for its first node. The tip stays open; an
// empty node writes nothing.
void writeRootChain(const OutputContext& context, host::MeshEdit& mesh, const TubeRing& previousRing,
                    const SkeletonNode* node, bool subdivide, const SegmentFrame& parentFrame, double step,
                    const Vec3& offset, double turn);

}  // namespace gc
