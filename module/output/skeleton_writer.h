#pragma once

#include "host/mesh_edit.h"
#include "output/output_context.h"

namespace gc {

// Writes every tree of the context as a skeleton: one point per node and one
// two-point polygon (parent, child; no surface) per parent-child link.
//
// Trees in list order; within a tree points depth-first (a node, its left
// subtree, its right subtree), each link's polygon after both subtrees below
// its child. A tree of n nodes gives n points and n − 1 polygons.
void writeSkeleton(const OutputContext& context, host::MeshEdit& mesh);

}  // namespace gc
