#pragma once

#include <unordered_map>

#include "output/skeleton_node.h"
#include "output/tube_settings.h"

namespace gc {

// The tube radius of every node of one tree, by node.
using TubeRadii = std::unordered_map<const SkeletonNode*, double>;

// A node's radius as grown: thickness × trunkThickness + tipsThickness on the
// main chain of a trunk, thickness × branchThickness + tipsThickness on every
// other node (twigs carry thickness 0.001). The root system is sized from the
// carrying trunk's foot by this rule.
double grownRadius(const TubeSettings& settings, const SkeletonNode& node);

// The tube radii of the tree under root, by the pipe model.
//
// From the tips down, a node's pipe radius is the larger of its grown radius
// and sqrt(left² + right²) of the pipe radii of the nodes it carries, so the
// thickness of everything a node carries reaches it and no radius grows
// toward a tip. The radii are then mapped onto tipsThickness + (pipe −
// tipsThickness) × s, with s chosen so that the root keeps its grown radius
// exactly (s = 1 when the pipe radius adds nothing there), and never below 0.
// The map keeps both orders: a node's radius is at least that of its left and
// its right node.
TubeRadii pipeRadii(const TubeSettings& settings, const SkeletonNode& root);

}  // namespace gc
