#pragma once

#include "growth/growth_context.h"
#include "growth/growth_settings.h"

namespace gc {

// Grows the context's records[index] as a branch, from its tip inward.
//
// Every record before it is grown already (trunks first). Each step steers
// (steerBranch), appends a node with subSegments − 1 jittered sub-nodes
// before it, and ends the branch when it joins an earlier path (tryJoin),
// goes below the ground, or after 2·segments steps. A branch near the first
// trunk latches on (attachTest) and then follows the nearest trunk node.
// Draws: centreFraction (skipped when treeCenter × treeCenterVariation is 0),
// then per step the steering draws and x, y, z per sub-node (skipped when
// the jitter is 0), all from the context's generator. Throws std::bad_alloc
// when a node cannot be had.
void growBranch(GrowthContext& context, int index, const GrowthSettings& settings);

}  // namespace gc
