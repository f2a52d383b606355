#pragma once

#include <span>

#include "geometry/random_source.h"
#include "growth/branch_record.h"
#include "record/tool_instance.h"

namespace gc {

// Grows records[index] as a branch, from its tip inward.
//
// Every record before it is grown already (trunks first). Each step steers
// (steerBranch), appends a node with subSegments − 1 jittered sub-nodes
// before it, and ends the branch when it joins an earlier path (joinTest),
// goes below the ground, or after 2·segments steps. A branch near the first
// trunk latches on (attachTest) and then follows the nearest trunk node.
// Draws: centreFraction (skipped when treeCenter × treeCenterVariation is 0),
// then per step the steering draws and x, y, z per sub-node (skipped when
// the jitter is 0). Throws std::bad_alloc when a node cannot be had.
void growBranch(std::span<BranchRecord> records, int index, const ToolInstance& instance, RandomSource& generator);

}  // namespace gc
