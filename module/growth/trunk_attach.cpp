#include "growth/trunk_attach.h"

namespace gc {

namespace {

// Record 0's path in order; a node at the same distance as the best replaces it.
const PathNode* walkFirstPath(std::span<const BranchRecord> records, const Vec3& end, double best) {
  const PathNode* nearest = nullptr;
  for (const PathNode* node = records[0].head.get(); node; node = node->next.get()) {
    const double d = distance(node->position, end);
    if (d <= best) {
      best = d;
      nearest = node;
    }
  }
  return nearest;
}

// The walk's answer from the index: the least distance within best, and of
// equals the node last in walk order.
const PathNode* searchFirstPath(const NodeTree& firstPath, const Vec3& end, double best) {
  const PathNode* nearest = nullptr;
  std::uint64_t nearestOrder = 0;
  firstPath.forEachWithin(end, best, [&](const IndexedNode& node) {
    const double d = distance(node.position, end);
    if (!(d <= best)) return;
    if (nearest && d == best && node.order < nearestOrder) return;
    best = d;
    nearest = node.node;
    nearestOrder = node.order;
  });
  return nearest;
}

}  // namespace

const PathNode* attachTest(std::span<const BranchRecord> records, int index, const Vec3& end,
                           const GrowthSettings& settings, const SearchIndex* search) {
  const BranchRecord& record = records[index];
  if (record.segmentsGrown < settings.segments * (2 * settings.lastForkDistance + 0.1)) return nullptr;

  // Record 0 is searched through the index once its path is finished; while
  // it grows (as the first branch of a growth without trunks) it is walked.
  const PathNode* nearest = nullptr;
  if (const NodeTree* firstPath = search && search->serves(records) ? search->firstPath() : nullptr) {
    nearest = searchFirstPath(*firstPath, end, record.step);
  } else {
    nearest = walkFirstPath(records, end, record.step);
  }
  return nearest && nearest->next ? nearest : nullptr;
}

}  // namespace gc
