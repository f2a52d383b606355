#pragma once

#include <cstdint>

#include "geometry/vec3.h"
#include "growth/branch_record.h"

namespace gc {

// IndexedNode: one node of a finished path as the search indices hold it.
//
// position is a copy of the node's (finished paths never move); joinCount,
// thickness and the successor are read through node, since joins change
// them. order is the node's place in the walks over the records, record
// index first and the node's index along its path second, so that ties can
// be settled as a walk would settle them.
struct IndexedNode {
  Vec3 position;
  PathNode* node = nullptr;
  double fromTip = 0.0;  // segments from the record's tip, summed node by node as the join walk sums them
  std::uint64_t order = 0;
};

// The walk order of node k (counted from 0 at the tip) of record i.
constexpr std::uint64_t walkOrder(int record, int node) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(record)) << 32) |
         static_cast<std::uint32_t>(node);
}

}  // namespace gc
