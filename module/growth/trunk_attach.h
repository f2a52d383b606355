#pragma once

#include <span>

#include "geometry/vec3.h"
#include "growth/branch_record.h"
#include "growth/growth_settings.h"
#include "growth/search_index.h"

namespace gc {

// The node of record 0's path (the first trunk) within one step of end that
// records[index] latches onto, or none: none before the branch has grown
// segments × (2 × lastForkDistance + 0.1) steps, and none when the nearest
// node (the later of equals) is the path's last. search, when it serves
// these records, answers for record 0 once that path is finished. Draws
// nothing.
const PathNode* attachTest(std::span<const BranchRecord> records, int index, const Vec3& end,
                           const GrowthSettings& settings, const SearchIndex* search);

}  // namespace gc
