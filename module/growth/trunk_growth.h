#pragma once

#include "geometry/random_source.h"
#include "growth/branch_record.h"
#include "growth/growth_settings.h"

namespace gc {

// Grows a record from its tip down to the ground as a trunk.
//
// Starts from the state tip distribution left (one tip node, step,
// direction) and appends one node per step, with subSegments − 1 jittered
// sub-nodes before each, until the end reaches the ground or 8·segments
// steps are taken. Thickness grows toward the base by trunkThickType.
// axisPullFactor scales the pull toward the vertical axis (the growth driver
// gives 1.0 for the first trunk of a growth and 0.75 for every later one).
// Draws per step: r1 (skipped when its angle is 0), a coin, r2 (likewise), a
// coin; then x, y, z per sub-node (skipped when the jitter is 0).
// Throws std::bad_alloc when a node cannot be had.
void growTrunk(BranchRecord& record, const GrowthSettings& settings, double axisPullFactor, RandomSource& generator);

}  // namespace gc
