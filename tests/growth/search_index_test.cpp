// The searches of a growth through its spatial index answer exactly as the
// literal walks do: the same node, ties included, and the same join effects.
//
// Paths on a coarse lattice (with repeated points) make equal distances, and
// nodes at exactly the search distance, common.

#include "growth/search_index.h"

#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "growth/branch_join.h"
#include "growth/search_mode.h"
#include "growth/trunk_attach.h"
#include "growth/trunk_search.h"
#include "growth_test_support.h"

namespace gc::testing {
namespace {

constexpr int kRecords = 7;  // the last is the branch that searches
constexpr double kUnit = 0.5;

Vec3 latticePoint(RandomSource& pick, int extent) {
  return Vec3{pick.intBetween(0, extent) * kUnit, pick.intBetween(0, extent) * kUnit,
              pick.intBetween(0, extent) * kUnit};
}

// Records with lattice paths, built twice from the same seed: once searched
// through the index, once by the walks.
struct LatticeWorld {
  explicit LatticeWorld(std::uint32_t seed) {
    RandomSource pick(seed * 2654435761u);  // spread small seeds: their first draws are all near 0
    instance.trunks = pick.intBetween(0, 3);
    instance.subSegments = pick.intBetween(1, 4);
    for (int r = 0; r < kRecords - 1; ++r) {
      std::vector<Vec3> path{latticePoint(pick, 6)};
      const int length = pick.intBetween(2, 12);
      for (int k = 1; k < length; ++k) {
        const Vec3 move{pick.intBetween(-1, 1) * kUnit, pick.intBetween(-1, 1) * kUnit, pick.intBetween(-1, 1) * kUnit};
        path.push_back(path.back() + move);
      }
      fillPath(records[r], path);
      for (PathNode* n = records[r].head.get(); n; n = n->next.get()) {
        n->joinCount = pick.intBetween(1, 5) == 1 ? 1 : 0;
        n->thickness = pick.intBetween(0, 4) * 0.25;
      }
      records[r].step = kUnit;
    }
    BranchRecord& b = branch();
    fillPath(b, {latticePoint(pick, 6), latticePoint(pick, 6)});
    b.thickness = pick.intBetween(0, 4) * 0.25;
  }

  std::span<BranchRecord> all() { return {records, kRecords}; }
  BranchRecord& branch() { return records[kRecords - 1]; }

  // Where node lies: (record, index along the path), or (−1, −1) for none.
  std::pair<int, int> locate(const PathNode* node) const {
    if (!node) return {-1, -1};
    for (int r = 0; r < kRecords; ++r) {
      int k = 0;
      for (const PathNode* n = records[r].head.get(); n; n = n->next.get(), ++k) {
        if (n == node) return {r, k};
      }
    }
    return {-2, -2};
  }

  // Every node's join count, side branch and thickness, for comparing join effects.
  std::string state() const {
    std::string s;
    for (int r = 0; r < kRecords; ++r) {
      for (const PathNode* n = records[r].head.get(); n; n = n->next.get()) {
        s += std::to_string(n->joinCount) + (n->sideBranch ? "s" : "-") + std::to_string(n->thickness) + " ";
      }
      s += records[r].freeStanding ? "| " : "x ";
    }
    return s;
  }

  BranchRecord records[kRecords];
  ToolInstance instance = kDefaultToolInstance;
};

// A search point on the lattice or halfway between lattice points.
Vec3 queryPoint(RandomSource& pick) {
  Vec3 p = latticePoint(pick, 7) - Vec3::fill(kUnit);
  if (pick.coin()) p = p + Vec3{kUnit / 2, 0, 0};
  return p;
}

double queryStep(RandomSource& pick) {
  const double steps[] = {kUnit, 2 * kUnit, 3 * kUnit, std::sqrt(2 * kUnit * kUnit), std::sqrt(3 * kUnit * kUnit)};
  return steps[pick.intBetween(0, 4)];
}

TEST(SearchIndex, EverySearchAnswersAsTheWalks) {
  int joins = 0;
  int nearestFound = 0;
  int attachFound = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    LatticeWorld indexed(seed);
    LatticeWorld walked(seed);
    const std::unique_ptr<SearchIndex> search =
        searchIndexFor(SearchMode::Indexed, indexed.all(), growthSettings(indexed.instance));
    ASSERT_NE(search, nullptr);
    search->finish(kRecords - 1);
    ASSERT_TRUE(search->serves(indexed.all()));
    ASSERT_FALSE(search->serves(walked.all()));
    // The walked world is handed the same index: not serving it, the index
    // must leave every answer to the walks.
    const SearchIndex* index = search.get();

    RandomSource pick(seed * 7919u);
    for (int q = 0; q < 40; ++q) {
      const std::string where = "seed " + std::to_string(seed) + " query " + std::to_string(q);
      const Vec3 point = queryPoint(pick);
      const int trunks = indexed.instance.trunks;
      const auto nearest = indexed.locate(nearestTrunkNode(indexed.all(), trunks, point, index));
      ASSERT_EQ(nearest, walked.locate(nearestTrunkNode(walked.all(), trunks, point, index))) << where;

      const double step = queryStep(pick);
      const int grown = pick.intBetween(0, 6);
      const Vec3 from = queryPoint(pick);
      const Vec3 direction = pick.coin() ? point - from : latticePoint(pick, 2) - Vec3::fill(kUnit);
      for (LatticeWorld* w : {&indexed, &walked}) {
        w->branch().step = step;
        w->branch().segmentsGrown = grown;
        w->branch().direction = direction;
        w->instance.lastForkDistance = 0.0;
      }
      const GrowthSettings indexedSettings = growthSettings(indexed.instance);
      const GrowthSettings walkedSettings = growthSettings(walked.instance);
      const auto attached = indexed.locate(attachTest(indexed.all(), kRecords - 1, point, indexedSettings, index));
      ASSERT_EQ(attached, walked.locate(attachTest(walked.all(), kRecords - 1, point, walkedSettings, index)))
          << where;

      Vec3 indexedEnd = point;
      Vec3 walkedEnd = point;
      const bool joined = tryJoin(indexed.all(), kRecords - 1, indexedEnd, from, indexedSettings, index);
      ASSERT_EQ(joined, tryJoin(walked.all(), kRecords - 1, walkedEnd, from, walkedSettings, index)) << where;
      ASSERT_EQ(indexedEnd, walkedEnd) << where;
      ASSERT_EQ(indexed.state(), walked.state()) << where;
      joins += joined ? 1 : 0;
      nearestFound += nearest.first >= 0 ? 1 : 0;
      attachFound += attached.first >= 0 ? 1 : 0;
    }
  }
  // The lattice makes every kind of answer common.
  EXPECT_GT(joins, 500);
  EXPECT_GT(nearestFound, 500);
  EXPECT_GT(attachFound, 500);
}

TEST(SearchIndex, ServesOnlyTheFinishedRecordsOfItsOwnGrowth) {
  LatticeWorld w(5);
  w.instance.trunks = 2;
  const std::unique_ptr<SearchIndex> search = searchIndexFor(SearchMode::Indexed, w.all(), growthSettings(w.instance));
  ASSERT_NE(search, nullptr);
  SearchIndex& index = *search;
  EXPECT_EQ(index.trunkNodes(2), nullptr) << "no trunk is finished yet";
  EXPECT_EQ(index.firstPath(), nullptr);
  index.finish(1);
  EXPECT_NE(index.firstPath(), nullptr);
  EXPECT_EQ(index.trunkNodes(2), nullptr);
  index.finish(2);
  EXPECT_NE(index.trunkNodes(2), nullptr);
  EXPECT_EQ(index.trunkNodes(1), nullptr) << "made for another trunk count";
  EXPECT_EQ(index.finished(), 2);

  EXPECT_EQ(searchIndexFor(SearchMode::Reference, w.all(), growthSettings(w.instance)), nullptr)
      << "the reference mode walks";
}

TEST(SearchIndex, AJoinAfterTheIndexWasMadeIsSeenByTheNextSearch) {
  // Two branches reach the same node: the first joins it; the second, in
  // the same indexed growth, finds its join count above 0 and passes by.
  BranchRecord records[3];
  fillPath(records[0], {{0, 4, 0}, {0, 3, 0}, {0, 2, 0}, {0, 1, 0}});
  fillPath(records[1], {{0.4, 3, 0}, {0.2, 2.5, 0}});
  fillPath(records[2], {{0.4, 3, 0}, {0.2, 2.5, 0}});
  for (int i : {1, 2}) {
    records[i].step = 1.0;
    records[i].segmentsGrown = 2;
    records[i].direction = Vec3{-0.2, -0.5, 0};
  }
  ToolInstance instance = kDefaultToolInstance;
  instance.subSegments = 1;
  const GrowthSettings settings = growthSettings(instance);
  const std::span<BranchRecord> all(records, 3);
  const std::unique_ptr<SearchIndex> search = searchIndexFor(SearchMode::Indexed, all, settings);
  search->finish(1);
  Vec3 end{0.05, 2.05, 0};
  ASSERT_TRUE(tryJoin(all, 1, end, Vec3{0.2, 2.5, 0}, settings, search.get()));
  EXPECT_EQ(end, (Vec3{0, 2, 0}));
  search->finish(2);
  end = Vec3{0.05, 2.05, 0};
  EXPECT_FALSE(tryJoin(all, 2, end, Vec3{0.2, 2.5, 0}, settings, search.get()));
}

TEST(SearchIndex, NoJoinWithoutAFiniteDistance) {
  // A NaN distance is not within the step: a node at a NaN position is never
  // taken, and a step that ends at a NaN point joins nothing (rather than the
  // last node ahead of it).
  const double nan = std::nan("");
  const struct {
    const char* name;
    Vec3 odd;  // the second node of the earlier path
    Vec3 end;
    bool joins;
  } cases[] = {
      {"a node at a NaN position", {nan, 3, 0}, {0.05, 2.05, 0}, true},
      {"a step ending at a NaN point", {0, 3, 0}, {nan, 2.05, 0}, false},
  };
  for (const auto& c : cases) {
    for (SearchMode mode : {SearchMode::Reference, SearchMode::Indexed}) {
      BranchRecord records[2];
      fillPath(records[0], {{0, 4, 0}, c.odd, {0, 2.9, 0}, {0, 2, 0}, {0, 1, 0}});
      fillPath(records[1], {{0.4, 3, 0}, {0.2, 2.5, 0}});
      records[1].step = 1.0;
      records[1].segmentsGrown = 2;
      records[1].direction = Vec3{-0.2, -0.5, 0};
      ToolInstance instance = kDefaultToolInstance;
      instance.subSegments = 1;
      const GrowthSettings settings = growthSettings(instance);
      const std::span<BranchRecord> all(records, 2);
      const std::unique_ptr<SearchIndex> search = searchIndexFor(mode, all, settings);
      if (search) search->finish(1);
      Vec3 end = c.end;
      const bool joined = tryJoin(all, 1, end, Vec3{0.2, 2.5, 0}, settings, search.get());
      EXPECT_EQ(joined, c.joins) << c.name;
      if (c.joins) {
        EXPECT_EQ(end, (Vec3{0, 2, 0})) << c.name << ": the nearest finite node";
      }
    }
  }
}

}  // namespace
}  // namespace gc::testing
