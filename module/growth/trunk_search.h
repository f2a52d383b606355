#pragma once

#include <span>

#include "geometry/vec3.h"
#include "growth/branch_record.h"
#include "growth/search_index.h"

namespace gc {

// The node of the first trunks records' paths nearest to point, every node
// from head to tail included; on a tie the node found first (records in
// order, each path from its tip). None when no node is nearer than 10 000 000.
// search, when it serves these records and holds their trunks, answers in
// place of the walk.
const PathNode* nearestTrunkNode(std::span<const BranchRecord> records, int trunks, const Vec3& point,
                                 const SearchIndex* search);

}  // namespace gc
