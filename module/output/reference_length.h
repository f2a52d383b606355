#pragma once

#include "output/output_context.h"

namespace gc {

// 0.9 times the longest root-to-tip length over all trees (0 without trees).
//
// A chain's length is the sum of its nodes' segment lengths after its first
// node; a side branch or twig continues the length of its host node. The one
// exception is a root's own right child, which counts its segment.
double computeReferenceLength(const OutputContext& context);

// The largest length accumulated at the end of any chain below node, given
// the length acc accumulated above it (acc itself for a null node).
double longestPath(const SkeletonNode* node, double acc);

}  // namespace gc
