// The nearest node of the trunk paths. A later spatial index must give the
// same answers, ties included.

#include "growth/trunk_search.h"

#include <memory>
#include <span>

#include <gtest/gtest.h>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Two trunks and a branch that is never searched.
struct TrunkPaths {
  // Each trunk keeps a fixed x, 0 or 2, so distances are easy to work out by hand. The branch's
  // one node at (0, 2, 0) is also a query point below: if it were searched, it would win at
  // distance 0.
  TrunkPaths() {
    fillPath(records[0], {{0, 5, 0}, {0, 3, 0}, {0, 1, 0}});
    fillPath(records[1], {{2, 5, 0}, {2, 1, 0}});
    fillPath(records[2], {{0, 2, 0}});
  }
  // The span points into this fixture, so the fixture has to outlive the nodes found through it.
  std::span<const BranchRecord> all() const { return {records, 3}; }
  BranchRecord records[3];
};

TEST(NearestTrunkNode, FindsTheNearestNodeOfTheTrunksOnly) {
  const TrunkPaths t;
  const struct {
    const char* name;
    Vec3 point;
    int trunks;
    const PathNode* expected;
  } cases[] = {
      {"a middle node", {0.1, 2.9, 0}, 2, t.records[0].head->next.get()},
      {"the last node counts", {0, -4, 0}, 2, t.records[0].tail},
      {"the second trunk", {2.5, 1, 0}, 2, t.records[1].tail},
      {"a tie keeps the node found first", {1, 5, 0}, 2, t.records[0].head.get()},
      {"the branch after the trunks is not searched (tie between 3 and 1)", {0, 2, 0}, 2,
       t.records[0].head->next.get()},
      {"only the first trunk", {2.5, 1, 0}, 1, t.records[0].tail},
      {"no trunks", {0, 5, 0}, 0, nullptr},
      {"nothing within 10 000 000", {2e7, 0, 0}, 2, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nearestTrunkNode(t.all(), c.trunks, c.point, nullptr), c.expected) << c.name;
  }
}

// A trunk count of 5 over two records has to stop at the end of the span. The answer is the same
// tie as above: heights 3 and 1 both lie 1 away, and 3 comes first.
TEST(NearestTrunkNode, TrunksBeyondTheRecordsAreNotVisited) {
  const TrunkPaths t;
  EXPECT_EQ(nearestTrunkNode(t.all().first(2), 5, {0, 2, 0}, nullptr), t.records[0].head->next.get());
}

}  // namespace
}  // namespace gc::testing
