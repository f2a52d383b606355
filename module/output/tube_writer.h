#pragma once

#include <optional>

#include "geometry/segment_frame.h"
#include "host/mesh_edit.h"
#include "output/output_context.h"
#include "output/output_tree_report.h"
#include "output/skeleton_node.h"
#include "output/tube_ring.h"
#include "output/tube_settings.h"

namespace gc {

// The lowest ring of a tree and the frame that placed it.
struct TubeBase {
  TubeRing ring{};
  SegmentFrame frame;
};

// Whether a tree's lowest ring is closed by the tube writer or left open for
// the root system's junction.
enum class TreeFoot { Closed, Open };

// The frame a tree's first ring is placed from: axisX up, axisY −x, axisZ +z.
// An upright trunk's lowest ring then has corner 2 towards +x −z, corner 3
// towards −x −z, corner 0 towards −x +z and corner 1 towards +x +z.
SegmentFrame treeBaseFrame();

// Writes the tubes of one tree: every chain (the main chain, each side branch
// and each twig) along left, depth first, each side chain after the chain it
// leaves, in base-to-tip order. A chain of a single node makes no tube.
//
// Radii come from pipeRadii; a side chain's radii are also held to the
// host's written radius where it leaves, over √2, so the corners of its
// first ring stay inside the host. Rings follow ringCentreline. The tree's
// lowest ring stands on its root; with an open foot it is perpendicular to
// the root's segment, in the frame ringFrame(treeBaseFrame(), segment) that
// the junction with the roots is turned by, with a closed foot that frame is
// carried onto the first segment. A side chain's first ring stands on the
// host's tube axis where it leaves (hidden in the host), its frame carried
// from the host's there; every later frame is carried from the one before by
// transportFrame. Quads go on
// "GC_twig" for twig nodes and on "GC_trunk" for all others. Each chain's
// tip is closed by a pyramid as high as the tip's radius; the tree's foot too
// when foot is Closed.
//
// Every point gets its maps at once, through writePointMaps under the
// context's map flags: with d the length along the tree's nodes from the root
// (a side chain continues its host node's), "GC_range" = d / referenceLength
// clamped to [0, 1]; "GC_thick" = the written radius / thickReference
// clamped to [0, 1] (0 at a cap's apex); "GC_branch" = (corner × 0.25,
// vBase + d / referenceLength); "GC_vectors" = the ring's unit axis;
// "GC_density" = (the chain's depth: 0 for a tree's main chain, one more for
// each side branch or twig, stepIndex).
//
// With a report, every chain's nodes are added to it as they are written
// (ring centres, written radii, lengths along the tree), under report->tree.
//
// Returns the root's ring and frame, or nothing when the root has no ring.
std::optional<TubeBase> writeTreeTubes(const OutputContext& context, const TubeSettings& settings,
                                       host::MeshEdit& mesh, const SkeletonNode& root, bool subdivide, TreeFoot foot,
                                       OutputTreeReport* report = nullptr);

}  // namespace gc
