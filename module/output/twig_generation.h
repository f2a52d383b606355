#pragma once

#include <cstdint>

#include "geometry/random_source.h"
#include "output/output_context.h"
#include "output/twig_settings.h"

namespace gc {

// Grows twigs on the subtree of node (a tree's root).
//
// Visits the subtree in post-order (left subtree, right subtree, node),
// counting sites on the context's twig counter. A node is a site when it has
// a left child, no right child and a stepIndex below the context's segments ×
// twigRange; every k-th site of the build, k the truncated
// reciprocal of twigCoverage (1 when that truncates to 0), gets a twig of
// twigSegments + 1 nodes on its right, the first on the site itself. Nothing
// is done when twigType is off or twigSegments, twigCoverage, twigLength or
// twigRange is 0.
void generateTwigs(OutputContext& context, SkeletonNode* node, const TwigSettings& settings,
                   RandomSource& generator);

}  // namespace gc
