#pragma once

#include "output/output_context.h"

namespace gc {

// One optimisation pass over every tree of the context, in list order.
//
// Wherever a node's segment and its left child's segment meet at an angle of
// at most minAngle (radians), the child is dropped and the node joined to the
// child's own left child; the node's segment becomes the sum of both. A child
// that carries a side branch or is a tip is never dropped. Each pass drops at
// most one node after any given node. Returns the number of nodes dropped: a
// pass that drops none leaves the trees as they were, and so would every
// later one.
int optimizePass(OutputContext& context, double minAngle);

// The same on the subtree of one node (null does nothing).
int optimizeSubtree(SkeletonNode* node, double minAngle);

// Up to passes optimisation passes over every tree of the context, stopping
// after the first that drops nothing; the trees end as that many calls of
// optimizePass leave them. Returns the number of nodes dropped.
int optimizeTrees(OutputContext& context, double minAngle, int passes);

}  // namespace gc
