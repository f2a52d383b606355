// The attach test: a node of the first trunk's path within one step. A later
// spatial index must give the same answers, ties included.

#include "growth/trunk_attach.h"

#include <span>

#include <gtest/gtest.h>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Builds a first path of four nodes down the y axis and a second record as the branch that
// searches, then asks which node of that path a step's end attaches to. The tests vary the end
// point, and then the steps grown and the fork distance; without an index, the answers come from
// the walk along the path.
struct AttachFixture {
  AttachFixture() {
    fillPath(records[0], {{0, 4, 0}, {0, 3, 0}, {0, 2, 0}, {0, 1, 0}});
    fillPath(records[1], {{5, 5, 5}});
    records[1].step = 0.6;
    records[1].segmentsGrown = 5;
  }
  const PathNode* attach(const Vec3& end) {
    return attachTest(std::span<const BranchRecord>(records, 2), 1, end, growthSettings(instance), nullptr);
  }
  const PathNode* node(int k) const {
    const PathNode* n = records[0].head.get();
    for (int i = 0; i < k; ++i) n = n->next.get();
    return n;
  }
  BranchRecord records[2];
  ToolInstance instance = kDefaultToolInstance;
};

// Results are compared as node pointers. The tie point lies √(0.09 + 0.25) ≈ 0.583 from both y = 3
// and y = 2, within the step of 0.6. The path's last node is not taken even at distance 0.2, while
// a distance of exactly 0.6 still attaches.
TEST(AttachTest, FindsTheNearestNodeOfTheFirstPathWithinOneStep) {
  AttachFixture f;
  const struct {
    const char* name;
    Vec3 end;
    const PathNode* expected;
  } cases[] = {
      {"near a middle node", {0.3, 2.9, 0}, f.node(1)},
      {"a tie goes to the later node", {0.3, 2.5, 0}, f.node(2)},
      {"farther than one step", {0.7, 3, 0}, nullptr},
      {"the nearest is the last node", {0.2, 1, 0}, nullptr},
      {"at exactly one step", {0.6, 4, 0}, f.node(0)},
  };
  for (const auto& c : cases) EXPECT_EQ(f.attach(c.end), c.expected) << c.name;
}

// The steps grown must exceed 8 × (2 × lastForkDistance + 0.1): at 0.5 that is 8.8, so 8 steps
// wait and 9 attach.
TEST(AttachTest, WaitsUntilTheBranchHasGrownLongEnough) {
  const struct {
    double lastForkDistance;
    int segmentsGrown;
    bool attaches;
  } cases[] = {
      {0.0, 0, false},  // 8 × 0.1 = 0.8
      {0.0, 1, true},
      {1.0, 16, false},  // 8 × 2.1 = 16.8: never within a branch's 16 steps
      {0.5, 8, false},   // 8.8
      {0.5, 9, true},
  };
  for (const auto& c : cases) {
    AttachFixture f;
    f.instance.lastForkDistance = c.lastForkDistance;
    f.records[1].segmentsGrown = c.segmentsGrown;
    // This end lies about 0.32 from node 1, within the step, so only the growth length can prevent
    // attaching.
    EXPECT_EQ(f.attach({0.3, 2.9, 0}) != nullptr, c.attaches) << c.lastForkDistance << " " << c.segmentsGrown;
  }
}

}  // namespace
}  // namespace gc::testing
