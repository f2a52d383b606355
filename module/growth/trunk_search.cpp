#include "growth/trunk_search.h"

#include <algorithm>


namespace gc {

namespace {

constexpr double kFarthest = 10000000.0;

// Every trunk node in order; a node replaces the best only when strictly nearer.
const PathNode* walkTrunks(std::span<const BranchRecord> records, int trunks, const Vec3& point) {
  const PathNode* nearest = nullptr;
  double best = kFarthest;
  const int count = std::min(trunks, static_cast<int>(records.size()));
  for (int i = 0; i < count; ++i) {
    for (const PathNode* node = records[i].head.get(); node; node = node->next.get()) {
      const double d = distance(node->position, point);
      if (d < best) {
        best = d;
        nearest = node;
      }
    }
  }
  return nearest;
}

// The walk's answer from the index: the least distance, and of equals the
// node first in walk order.
const PathNode* searchTrunks(const NodeTree& trunkNodes, const Vec3& point) {
  const PathNode* nearest = nullptr;
  std::uint64_t nearestOrder = 0;
  double best = kFarthest;
  trunkNodes.forEachWithin(point, best, [&](const IndexedNode& node) {
    const double d = distance(node.position, point);
    if (d < best || (nearest && d == best && node.order < nearestOrder)) {
      best = d;
      nearest = node.node;
      nearestOrder = node.order;
    }
  });
  return nearest;
}

}  // namespace

const PathNode* nearestTrunkNode(std::span<const BranchRecord> records, int trunks, const Vec3& point,
                                 const SearchIndex* search) {
  if (search && search->serves(records)) {
    if (const NodeTree* trunkNodes = search->trunkNodes(trunks)) return searchTrunks(*trunkNodes, point);
  }
  return walkTrunks(records, trunks, point);
}

}  // namespace gc
