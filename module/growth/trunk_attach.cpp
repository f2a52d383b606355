#include "growth/trunk_attach.h"

namespace gc {

const PathNode* attachTest(std::span<const BranchRecord> records, int index, const Vec3& end,
                           const ToolInstance& instance) {
  const BranchRecord& record = records[index];
  if (record.segmentsGrown < instance.segments * (2 * instance.lastForkDistance + 0.1)) return nullptr;

  double best = record.step;
  const PathNode* nearest = nullptr;
  for (const PathNode* node = records[0].head.get(); node; node = node->next.get()) {
    const double d = distance(node->position, end);
    if (d <= best) {
      best = d;
      nearest = node;
    }
  }
  return nearest && nearest->next ? nearest : nullptr;
}

}  // namespace gc
