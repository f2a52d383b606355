/*
 * Reorders the records in place by the y of each path's first node, which decides the trunks: the
 * growth driver grows the leading records as trunks, the rest as branches.
 */
#include "growth/branch_ordering.h"

#include <utility>

namespace gc {

namespace {

double tipHeight(const BranchRecord& record) { return record.head->position.y; }

}  // namespace

void orderBranches(std::span<BranchRecord> records, bool sortAll) {
  const int count = static_cast<int>(records.size());
  if (sortAll) {
    // Each pass sinks the lowest remaining tip to end: heights 1, 3, 2 become 3, 2, 1.
    for (int end = count - 1; end >= 0; --end) {
      for (int i = 1; i <= end; ++i) {
        if (tipHeight(records[i - 1]) < tipHeight(records[i])) std::swap(records[i - 1], records[i]);
      }
    }
    return;
  }
  for (int i = 1; i < count; ++i) {
    if (tipHeight(records[0]) < tipHeight(records[i])) std::swap(records[0], records[i]);
  }
}

}  // namespace gc
