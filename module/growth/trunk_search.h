#pragma once

#include <span>

#include "geometry/vec3.h"
#include "growth/branch_record.h"

namespace gc {

// The node of the first trunks records' paths nearest to point, every node
// from head to tail included; on a tie the node found first (records in
// order, each path from its tip). None when no node is nearer than 10 000 000.
const PathNode* nearestTrunkNode(std::span<const BranchRecord> records, int trunks, const Vec3& point);

}  // namespace gc
