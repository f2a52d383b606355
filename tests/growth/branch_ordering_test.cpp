// Ordering of the tipped records: the highest tip first.

#include "growth/branch_ordering.h"

#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Records tipped at the given heights; tipNormal.x remembers each one's index.
std::vector<int> orderedIndices(const std::vector<double>& heights, bool sortAll) {
  std::vector<BranchRecord> records(heights.size());
  for (size_t i = 0; i < heights.size(); ++i) {
    fillPath(records[i], {{0, heights[i], 0}, {0, 0, 0}});
    records[i].tipNormal.x = static_cast<double>(i);
  }
  orderBranches(std::span<BranchRecord>(records), sortAll);
  std::vector<int> order;
  for (const BranchRecord& r : records) {
    order.push_back(static_cast<int>(r.tipNormal.x));
    // Paths travel with their records.
    EXPECT_EQ(r.head->position.y, heights[static_cast<size_t>(r.tipNormal.x)]);
    EXPECT_EQ(r.tail, r.head->next.get());
  }
  return order;
}

TEST(OrderBranches, OnlyTheHighestTipMovesToTheFrontWithoutSorting) {
  // Heights 1, 3, 2, 3: record 1 is exchanged with record 0; record 3 is not,
  // 3 being no higher than 3.
  EXPECT_EQ(orderedIndices({1, 3, 2, 3}, false), (std::vector<int>{1, 0, 2, 3}));
  // Each exchange with record 0 moves the old front record to the exchanged place.
  EXPECT_EQ(orderedIndices({1, 2, 3, 4}, false), (std::vector<int>{3, 0, 1, 2}));
}

TEST(OrderBranches, SortingIsStableHighestFirst) {
  // Heights 1, 3, 2, 3 become 3, 3, 2, 1 with the earlier 3 first.
  EXPECT_EQ(orderedIndices({1, 3, 2, 3}, true), (std::vector<int>{1, 3, 2, 0}));
  EXPECT_EQ(orderedIndices({5, 5, 5}, true), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(orderedIndices({-1, 0, -2, 7, 0}, true), (std::vector<int>{3, 1, 4, 0, 2}));
}

TEST(OrderBranches, NoRecordsOrOneRecordStayAsTheyAre) {
  EXPECT_EQ(orderedIndices({}, true), (std::vector<int>{}));
  EXPECT_EQ(orderedIndices({2}, false), (std::vector<int>{0}));
}

}  // namespace
}  // namespace gc::testing
