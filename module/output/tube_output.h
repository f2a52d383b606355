#pragma once

#include "geometry/segment_frame.h"
#include "host/mesh_edit.h"
#include "output/output_context.h"
#include "output/output_tree_report.h"

namespace gc {

// Writes the context's trees as tubes with their roots: FACE polygons, or
// PTCH patches when subdivide is set.
//
// The roots go under the first tree in list order whose root is on a trunk
// (the lowest trunk base); without such a tree there are no roots. Order:
// buildRoots (numberOfRoots, at least kMinimumRootCount, and that trunk
// root's thickness), then every tree's tubes in list order, then the root
// system under the carrying trunk's lowest ring, which stays open for the
// junction; every other tree's foot is closed. The context's referenceLength
// must be set before the call. With a report, the trees' nodes are collected
// into it as writeTreeTubes writes them.
void writeTubeOutput(OutputContext& context, host::MeshEdit& mesh, bool subdivide,
                     OutputTreeReport* report = nullptr);

// The turn of the root system about the vertical axis that brings its −x
// axis onto the horizontal part of axisY of the trunk's lowest ring frame,
// so that the ring's corners face the quadrants the junction expects.
double rootSystemTurn(const SegmentFrame& trunkBaseFrame);

}  // namespace gc
