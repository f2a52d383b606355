// The grid never skips a node within the search distance: not on a cell
// boundary, not outside the block it was laid out for, not at a non-finite
// position, and not after the block has grown.

#include "growth/node_grid.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/random_source.h"

namespace gc::testing {
namespace {

IndexedNode at(const Vec3& p, std::uint64_t order) { return IndexedNode{p, nullptr, 0.0, order}; }

// The orders of the nodes a search visits.
std::set<std::uint64_t> visited(const NodeGrid& grid, const Vec3& point, double bound) {
  std::set<std::uint64_t> seen;
  grid.forEachWithin(point, bound, [&](const IndexedNode& n) { seen.insert(n.order); });
  return seen;
}

// Every node whose distance() to point is at most bound must be visited.
void expectNoneMissed(const NodeGrid& grid, const std::vector<IndexedNode>& nodes, const Vec3& point, double bound) {
  const auto seen = visited(grid, point, bound);
  for (const IndexedNode& n : nodes) {
    if (distance(n.position, point) <= bound) {
      EXPECT_TRUE(seen.count(n.order)) << "node " << n.order << " at (" << n.position.x << ", " << n.position.y
                                       << ", " << n.position.z << "), search at (" << point.x << ", " << point.y
                                       << ", " << point.z << ") within " << bound;
    }
  }
}

NodeBox box(const Vec3& low, const Vec3& high) { return NodeBox{low, high}; }

TEST(NodeGrid, NodesOnCellBoundariesAtExactlyTheDistanceAreVisited) {
  // Cells of 0.25 from the origin; nodes and searches on the same lattice, so
  // that nodes lie on cell faces and at exactly the search distance.
  const double cell = 0.25;
  NodeGrid grid(box({0, 0, 0}, {2, 2, 2}), cell, 1 << 20);
  std::vector<IndexedNode> nodes;
  std::uint64_t order = 0;
  for (int x = 0; x <= 8; ++x) {
    for (int y = 0; y <= 8; ++y) {
      for (int z = 0; z <= 8; z += 2) nodes.push_back(at(Vec3{x * cell, y * cell, z * cell}, order++));
    }
  }
  for (const IndexedNode& n : nodes) grid.add(n);
  ASSERT_EQ(grid.size(), nodes.size());

  RandomSource pick(7);
  const double bounds[] = {0.0, cell, 2 * cell, 3 * cell, std::sqrt(2 * cell * cell), 0.1, 1e-300};
  for (int q = 0; q < 400; ++q) {
    const Vec3 point{pick.intBetween(-1, 9) * cell, pick.intBetween(-1, 9) * cell, pick.intBetween(-1, 9) * cell};
    expectNoneMissed(grid, nodes, point, bounds[pick.intBetween(0, 6)]);
  }
}

TEST(NodeGrid, ANodeAtExactlyTheDistanceIsVisitedWhereverItLiesInItsCell) {
  NodeGrid grid(box({0, 0, 0}, {3, 3, 3}), 0.3, 1 << 20);
  std::vector<IndexedNode> nodes;
  RandomSource pick(5);
  for (std::uint64_t i = 0; i < 3000; ++i) {
    nodes.push_back(at(Vec3{pick.realBetween(0, 3), pick.realBetween(0, 3), pick.realBetween(0, 3)}, i));
    grid.add(nodes.back());
  }
  // The search point straight along an axis from the node, so that the node
  // lies at the very edge of the search's range of cells.
  for (int q = 0; q < 3000; ++q) {
    const IndexedNode& target = nodes[static_cast<std::size_t>(pick.intBetween(0, 2999))];
    Vec3 offset;
    const double along = pick.realBetween(-1, 1);
    const int axis = pick.intBetween(0, 2);
    (axis == 0 ? offset.x : axis == 1 ? offset.y : offset.z) = along;
    const Vec3 point = target.position + offset;
    EXPECT_TRUE(visited(grid, point, distance(target.position, point)).count(target.order)) << q;
  }
}

TEST(NodeGrid, ASearchNarrowedOnTheWayStillVisitsEveryNodeWithinTheNarrowedDistance) {
  NodeGrid grid(box({0, 0, 0}, {4, 4, 4}), 0.5, 1 << 20);
  std::vector<IndexedNode> nodes;
  RandomSource pick(3);
  for (std::uint64_t i = 0; i < 2000; ++i) {
    nodes.push_back(at(Vec3{pick.realBetween(0, 4), pick.realBetween(0, 4), pick.realBetween(0, 4)}, i));
    grid.add(nodes.back());
  }
  const Vec3 point{2, 2, 2};
  // The nearest node, found while the bound narrows to each nearer node seen.
  double bound = 3.0;
  std::uint64_t nearest = 0;
  grid.forEachWithin(point, bound, [&](const IndexedNode& n) {
    if (distance(n.position, point) <= bound) {
      bound = distance(n.position, point);
      nearest = n.order;
    }
  });
  double best = 3.0;
  std::uint64_t expected = 0;
  for (const IndexedNode& n : nodes) {
    if (distance(n.position, point) <= best) {
      best = distance(n.position, point);
      expected = n.order;
    }
  }
  EXPECT_EQ(nearest, expected);
}

TEST(NodeGrid, NodesAwayFromTheBlockAreKeptAsideOrTakenIn) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<Vec3> positions;
    Vec3 point;
    double bound;
  } cases[] = {
      {"beyond the block", {{-5, 0.5, 0.5}, {0.5, 9, 0.5}}, {-5, 0.5, 0.5}, 0.0},
      {"very far away", {{1e300, 0, 0}, {-1e300, 1e300, 0}}, {1e300, 0, 0}, 1.0},
      {"a search with an infinite distance", {{0.5, 0.5, 0.5}, {inf, 0, 0}}, {0, 0, 0}, inf},
      {"non-finite positions", {{inf, 0, 0}, {0, nan, 0}, {0.5, 0.5, 0.5}}, {inf, 0, 0}, inf},
      {"a search far from the block", {{0.5, 0.5, 0.5}}, {1e18, 0, 0}, 2e18},
  };
  for (const auto& c : cases) {
    NodeGrid grid(box({0, 0, 0}, {1, 1, 1}), 0.25, 1 << 10);
    std::vector<IndexedNode> nodes;
    for (const Vec3& p : c.positions) {
      nodes.push_back(at(p, nodes.size()));
      grid.add(nodes.back());
    }
    SCOPED_TRACE(c.name);
    expectNoneMissed(grid, nodes, c.point, c.bound);
    // Non-finite nodes (never within a finite distance) are visited anyway.
    EXPECT_GE(visited(grid, c.point, c.bound).size(), 1u);
  }
}

TEST(NodeGrid, ManyNodesOutsideTheBlockGrowItWithoutLosingAny) {
  // Laid out for a small corner, then filled far beyond it.
  NodeGrid grid(box({0, 0, 0}, {0.5, 0.5, 0.5}), 0.1, 1 << 16);
  std::vector<IndexedNode> nodes;
  RandomSource pick(11);
  for (std::uint64_t i = 0; i < 5000; ++i) {
    nodes.push_back(at(Vec3{pick.realBetween(-3, 6), pick.realBetween(0, 8), pick.realBetween(-3, 3)}, i));
    grid.add(nodes.back());
  }
  ASSERT_EQ(grid.size(), nodes.size());
  for (int q = 0; q < 200; ++q) {
    const Vec3 point{pick.realBetween(-4, 7), pick.realBetween(-1, 9), pick.realBetween(-4, 4)};
    expectNoneMissed(grid, nodes, point, pick.realBetween(0, 0.6));
  }
  // Grown, the grid prunes again: a small search visits a small share.
  EXPECT_LT(visited(grid, Vec3{1, 4, 0}, 0.2).size(), nodes.size() / 10);
}

TEST(NodeGrid, WithoutAUsableCellSizeEveryNodeIsVisited) {
  for (double size : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    NodeGrid grid(box({0, 0, 0}, {1, 1, 1}), size, 1 << 10);
    grid.add(at({0.5, 0.5, 0.5}, 0));
    grid.add(at({5, 5, 5}, 1));
    EXPECT_EQ(visited(grid, {0, 0, 0}, 0.0).size(), 2u) << size;
  }
}

}  // namespace
}  // namespace gc::testing
