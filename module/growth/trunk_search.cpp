#include "growth/trunk_search.h"

#include <algorithm>

namespace gc {

const PathNode* nearestTrunkNode(std::span<const BranchRecord> records, int trunks, const Vec3& point) {
  const PathNode* nearest = nullptr;
  double best = 10000000.0;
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

}  // namespace gc
