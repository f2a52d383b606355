#pragma once

#include <span>

#include "geometry/random_source.h"
#include "growth/branch_record.h"
#include "record/tool_instance.h"

namespace gc {

// Sets records[index].direction to the displacement of step p of a branch.
//
// The branch turns from its old direction toward the trunks (or the axis,
// by trunkInfluence), rises early by branchBend and falls late by
// trunkConnectionBend, sags above its own tree-centre height, is pushed off
// its tip's surface, gets crooked, and turns at most 0.4·π from its old
// direction (in up to five halvings). Draws r1 (skipped when its angle is 0),
// a coin, r2 (likewise), a coin.
void steerBranch(std::span<BranchRecord> records, int index, int p, const ToolInstance& instance,
                 RandomSource& generator);

}  // namespace gc
