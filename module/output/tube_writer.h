#pragma once

#include <optional>

#include "geometry/segment_frame.h"
#include "host/mesh_edit.h"
#include "output/output_context.h"
#include "output/skeleton_node.h"
#include "output/tube_ring.h"

namespace gc {

// Scales of the tube maps, fixed for one output step.
struct TubeScale {
  double referenceLength = 0.0;  // lengths are measured in it; 0 makes every such ratio 0
  double vBase = 0.0;            // "GC_branch" v at the base of every tree
  double thickReference = 0.0;   // the radius that "GC_thick" 1 stands for; 0 makes it 0
};

// The lowest ring of a tree and the frame that placed it.
struct TubeBase {
  TubeRing ring{};
  SegmentFrame frame;
};

// A node's tube radius: thickness × trunkThickness + tipsThickness on the
// main chain of a trunk, thickness × branchThickness + tipsThickness on every
// other node (twigs carry thickness 0.001), so no tube is thinner than
// tipsThickness.
double tubeRadius(const OutputContext& context, const SkeletonNode& node);

// The frame a tree's first ring is placed from: axisX up, axisY −x, axisZ +z.
// An upright trunk's lowest ring then has corner 2 towards +x −z, corner 3
// towards −x −z, corner 0 towards −x +z and corner 1 towards +x +z.
SegmentFrame treeBaseFrame();

// Writes the tubes of one tree: every chain (the main chain, each side branch
// and each twig) along left, one ring per node joined ring to ring.
//
// A ring's frame has axisX along the node's segment and axisY from the
// previous frame's axisZ, so tubes do not twist; a side chain starts with a
// ring at its own first node, from the frame of the node it leaves. Quads go
// on "GC_twig" for twig nodes and on "GC_trunk" for all others. Tips stay
// open, and a chain of a single node makes no ring. Chains are written depth
// first, each side chain after the chain it leaves, in base-to-tip order.
//
// Every point gets its maps at once: with d its length along the tree from
// the root (a side chain continues its host node's), "GC_range" = d /
// referenceLength clamped to [0, 1]; "GC_thick" = radius / thickReference
// clamped to [0, 1]; "GC_branch" = (corner × 0.25, vBase + d /
// referenceLength); "GC_vectors" = the ring's unit growth direction;
// "GC_density" = (the chain's depth: 0 for a tree's main chain, one more
// for each side branch or twig, stepIndex).
//
// Returns the root's ring and frame, or nothing when the root has no ring.
std::optional<TubeBase> writeTreeTubes(const OutputContext& context, host::MeshEdit& mesh, const SkeletonNode& root,
                                       bool subdivide, const TubeScale& scale);

}  // namespace gc
