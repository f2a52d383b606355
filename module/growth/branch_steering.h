#pragma once

#include "growth/growth_context.h"
#include "growth/growth_settings.h"

namespace gc {

// Sets the direction of the context's records[index] to the displacement of
// step p of a branch.
//
// The branch turns from its old direction toward the trunks (or the axis,
// by trunkInfluence), rises early by branchBend and falls late by
// trunkConnectionBend, sags above its own tree-centre height, is pushed off
// its tip's surface, gets crooked, and turns at most 0.4·π from its old
// direction (in up to five halvings). Draws r1 (skipped when its angle is 0),
// a coin, r2 (likewise), a coin, from the context's generator.
void steerBranch(GrowthContext& context, int index, int p, const GrowthSettings& settings);

}  // namespace gc
