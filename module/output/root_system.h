#pragma once

#include <cstdint>

#include "output/output_context.h"

namespace gc {

// The fewest roots the tube output builds: its junction needs one socket in
// each quadrant change, which five or more roots always give.
inline constexpr std::int32_t kMinimumRootCount = 5;

// Builds the root system below the trunk into the context, drawing from the
// context's generator.
//
// Stores trunkBaseFactor (the trunk's base thickness in units of
// trunkThickness), replaces ringDirections with rootCount directions in the
// plane y = 0 running from +x towards −z, each of length the socket radius
// 1.2 × (trunkBaseFactor × trunkThickness + tipsThickness), and replaces the
// roots list with one chain of 6 nodes per root (linked by left; a root
// node's segment is its unit direction of growth, its thickness × the
// context's branchThickness its radius), followed by one entry without a
// root. The system is built about the origin; the tube writer turns and
// moves it under the trunk. A rootCount below kMinimumRootCount counts as
// kMinimumRootCount.
void buildRoots(OutputContext& context, int rootCount, double trunkBaseFactor);

}  // namespace gc
