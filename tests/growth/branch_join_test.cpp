// The join test: which earlier node a branch ends on, and what joining does.
// A later spatial index must give the same answers, ties included.

#include "growth/branch_join.h"

#include <span>

#include <gtest/gtest.h>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

// Earlier paths running straight down the axis and a branch (the last
// record) stepping from (0.5, 2.8, 0) toward the node at (0, 2, 0).
struct JoinFixture {
  explicit JoinFixture(int earlier = 1) : count(earlier + 1) {
    for (int i = 0; i < earlier; ++i) {
      fillPath(records[i], {{0, 4, 0}, {0, 3, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 0}});
      for (PathNode* n = records[i].head.get(); n; n = n->next.get()) n->thickness = 0.2;
    }
    BranchRecord& b = branch();
    fillPath(b, {{0.6, 3.5, 0}, from, {0, 0, 0}});  // the appended node, placed later
    b.direction = Vec3{-0.45, -0.72, 0};
    b.step = 1.2;
    b.segmentsGrown = 3;
    b.thickness = 0.5;
    instance.trunks = 1;
    instance.subSegments = 1;
  }
  BranchRecord& branch() { return records[count - 1]; }
  bool join(Vec3& end) {
    return tryJoin(std::span<BranchRecord>(records, count), count - 1, end, from, growthSettings(instance), nullptr);
  }
  PathNode* node(int record, int k) {
    PathNode* n = records[record].head.get();
    for (int i = 0; i < k; ++i) n = n->next.get();
    return n;
  }

  Vec3 from{0.5, 2.8, 0};
  Vec3 plannedEnd{0.05, 2.08, 0};
  BranchRecord records[5];
  int count;
  ToolInstance instance = kDefaultToolInstance;
};

TEST(JoinTest, EndsOnTheNearestNodeAheadAndThickensThePathBelowIt) {
  JoinFixture f;
  Vec3 end = f.plannedEnd;
  ASSERT_TRUE(f.join(end));
  const PathNode* joined = f.node(0, 2);
  EXPECT_EQ(end, joined->position);
  EXPECT_EQ(joined->joinCount, 1);
  EXPECT_EQ(joined->sideBranch, &f.branch());
  EXPECT_FALSE(f.branch().freeStanding);
  EXPECT_EQ(f.branch().tail->joinCount, 1);
  // e = (0.5 − 0.2) + 0.2 × 0.5 on the joined node and every node after it.
  const double thicker = 0.2 + ((0.5 - 0.2) + 0.2 * 0.5);
  EXPECT_EQ(f.node(0, 0)->thickness, 0.2);
  EXPECT_EQ(f.node(0, 1)->thickness, 0.2);
  EXPECT_EQ(f.node(0, 2)->thickness, thicker);
  EXPECT_EQ(f.node(0, 3)->thickness, thicker);
  EXPECT_EQ(f.node(0, 4)->thickness, thicker);
}

TEST(JoinTest, AThickerJoinedNodeGetsOnlyTheFifth) {
  JoinFixture f;
  for (PathNode* n = f.records[0].head.get(); n; n = n->next.get()) n->thickness = 0.9;
  Vec3 end = f.plannedEnd;
  ASSERT_TRUE(f.join(end));
  EXPECT_EQ(f.node(0, 2)->thickness, 0.9 + (0.0 + 0.2 * 0.5));
}

TEST(JoinTest, NothingJoinsDuringTheFirstSteps) {
  const struct {
    double lastForkDistance;
    int segmentsGrown;
    bool joins;
  } cases[] = {
      {0.0, 0, false},  // never at the first step
      {0.0, 1, true},
      {1.0, 7, false},  // 8 × 1 × 0.9 = 7.2
      {1.0, 8, true},
      {0.5, 3, false},  // 3.6
      {0.5, 4, true},
  };
  for (const auto& c : cases) {
    JoinFixture f;
    f.instance.lastForkDistance = c.lastForkDistance;
    f.branch().segmentsGrown = c.segmentsGrown;
    Vec3 end = f.plannedEnd;
    EXPECT_EQ(f.join(end), c.joins) << c.lastForkDistance << " " << c.segmentsGrown;
    if (!c.joins) {
      EXPECT_EQ(end, f.plannedEnd);
      EXPECT_TRUE(f.branch().freeStanding);
    }
  }
}

TEST(JoinTest, AJoinedNodeIsPassedByAndTheNextOneAheadTaken) {
  JoinFixture f;
  f.node(0, 2)->joinCount = 1;
  Vec3 end = f.plannedEnd;
  ASSERT_TRUE(f.join(end));
  EXPECT_EQ(end, f.node(0, 3)->position);
  EXPECT_EQ(f.node(0, 3)->sideBranch, &f.branch());
  EXPECT_EQ(f.node(0, 2)->sideBranch, nullptr);
}

TEST(JoinTest, CandidatesNeedTheRightAnglesAndOneStepOfDistance) {
  const struct {
    const char* name;
    Vec3 direction;
    double step;
    bool joins;
  } cases[] = {
      {"heading for the node", {-0.45, -0.72, 0}, 1.2, true},
      {"heading away from every node", {0.45, 0.72, 0}, 1.2, false},
      {"the node is farther than one step", {-0.45, -0.72, 0}, 0.05, false},
  };
  for (const auto& c : cases) {
    JoinFixture f;
    f.branch().direction = c.direction;
    f.branch().step = c.step;
    Vec3 end = f.plannedEnd;
    EXPECT_EQ(f.join(end), c.joins) << c.name;
  }
}

TEST(JoinTest, ThePathsLastNodeIsNeverACandidate) {
  JoinFixture f;
  fillPath(f.records[0], {{0, 4, 0}, {0, 2, 0}});  // (0, 2, 0) is now the last node
  Vec3 end = f.plannedEnd;
  EXPECT_FALSE(f.join(end));
}

TEST(JoinTest, AmongEqualDistancesTheLaterNodeWins) {
  // Two earlier records with the same path: the second one's node replaces the first's.
  JoinFixture f(2);
  Vec3 end = f.plannedEnd;
  ASSERT_TRUE(f.join(end));
  EXPECT_EQ(f.node(0, 2)->joinCount, 0);
  EXPECT_EQ(f.node(1, 2)->joinCount, 1);
}

TEST(JoinTest, NearTheirTipsOnlyTheTrunksAndTheRecordAfterThemCanBeJoined) {
  // The node the branch heads for is the third of its path: 3 / subSegments
  // segments from the tip. With subSegments 2 that is 1.5, so a branch that
  // has grown 2 segments may join it only when the path's record index is at
  // most trunks (otherwise it takes the next node, 2 segments from the tip).
  const struct {
    int target;
    int trunks;
    int segmentsGrown;
    bool joinsThird;
  } cases[] = {
      {2, 1, 1, true},   // 1 ≤ 1.5
      {2, 1, 2, false},  // near its tip, record 2 > trunks
      {1, 1, 2, true},   // the record right after the trunks
      {2, 2, 2, true},
      {0, 0, 2, true},
  };
  for (const auto& c : cases) {
    JoinFixture f(3);
    // Only the target record keeps a path near the branch.
    for (int i = 0; i < 3; ++i) {
      if (i != c.target) fillPath(f.records[i], {{50, 4, 0}, {50, 3, 0}});
    }
    f.instance.trunks = c.trunks;
    f.instance.subSegments = 2;
    f.branch().segmentsGrown = c.segmentsGrown;
    Vec3 end = f.plannedEnd;
    EXPECT_TRUE(f.join(end));
    EXPECT_EQ(f.node(c.target, 2)->joinCount == 1, c.joinsThird)
        << "target " << c.target << ", trunks " << c.trunks << ", grown " << c.segmentsGrown;
  }
}

}  // namespace
}  // namespace gc::testing
