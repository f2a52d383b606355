#include "growth/search_index.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gc {

namespace {

// The region the paths will mostly fill: around the tips and the foot of
// the axis, where trunks and branches head.
NodeBox expectedRegion(std::span<const BranchRecord> records) {
  NodeBox region;
  include(region, Vec3{});
  for (const BranchRecord& record : records) {
    if (record.head && isFinite(record.head->position)) include(region, record.head->position);
  }
  const Vec3 room = (region.high - region.low) * 0.05;
  region.low = region.low - room;
  region.high = region.high + room;
  return region;
}

// A cell size near the join search distance of a typical step: the median
// first step of the records.
double joinCellSize(std::span<const BranchRecord> records) {
  std::vector<double> steps;
  steps.reserve(records.size());
  for (const BranchRecord& record : records) {
    if (std::isfinite(record.step) && record.step > 0) steps.push_back(record.step);
  }
  if (steps.empty()) return 0.0;
  const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  return *middle;
}

// About one cell for every four nodes a growth can make; most branches join
// long before their last step, so that is near one cell per node made.
std::size_t joinCellBudget(std::span<const BranchRecord> records, const GrowthSettings& settings) {
  const double nodes = static_cast<double>(records.size()) * 2 * settings.segments * settings.subSegments / 4;
  return static_cast<std::size_t>(std::clamp(nodes, 4096.0, 4194304.0));
}

// Every node of records [0, count), in walk order.
std::vector<IndexedNode> pathNodes(std::span<const BranchRecord> records, int count) {
  std::vector<IndexedNode> nodes;
  for (int i = 0; i < count; ++i) {
    int k = 0;
    for (PathNode* node = records[static_cast<std::size_t>(i)].head.get(); node; node = node->next.get(), ++k) {
      nodes.push_back(IndexedNode{node->position, node, 0.0, walkOrder(i, k)});
    }
  }
  return nodes;
}

}  // namespace

SearchIndex::SearchIndex(std::span<const BranchRecord> records, const GrowthSettings& settings)
    : records_(records),
      trunks_(settings.trunks),
      subSegments_(settings.subSegments),
      joinable_(expectedRegion(records), joinCellSize(records), joinCellBudget(records, settings)) {}

bool SearchIndex::serves(std::span<const BranchRecord> records) const {
  return records.data() == records_.data() && records.size() == records_.size();
}

const NodeTree* SearchIndex::trunkNodes(int trunks) const {
  return trunks == trunks_ ? trunkNodes_.get() : nullptr;
}

const NodeTree* SearchIndex::firstPath() const { return firstPath_.get(); }

void SearchIndex::finish(int count) {
  const int total = static_cast<int>(records_.size());
  count = std::min(count, total);
  if (count <= finished_) return;
  const int before = finished_;
  // The last record's path is never searched for a join.
  for (int i = before; i < count && i < total - 1; ++i) addJoinable(i);
  if (before == 0) firstPath_ = std::make_unique<NodeTree>(pathNodes(records_, 1));
  const int trunks = std::min(trunks_, total);
  if (trunks > 0 && before < trunks && count >= trunks) {
    trunkNodes_ = std::make_unique<NodeTree>(pathNodes(records_, trunks));
  }
  finished_ = count;
}

void SearchIndex::addJoinable(int record) {
  const double perNode = 1.0 / subSegments_;
  double fromTip = 0.0;
  int k = 0;
  for (PathNode* node = records_[static_cast<std::size_t>(record)].head.get(); node && node->next;
       node = node->next.get(), ++k) {
    fromTip = fromTip + perNode;
    joinable_.add(IndexedNode{node->position, node, fromTip, walkOrder(record, k)});
  }
}

std::unique_ptr<SearchIndex> searchIndexFor(SearchMode mode, std::span<const BranchRecord> records,
                                            const GrowthSettings& settings) {
  if (mode != SearchMode::Indexed) return nullptr;
  return std::make_unique<SearchIndex>(records, settings);
}

}  // namespace gc
