// Twig generation: which nodes get twigs, the counter that spaces them, the
// twig chains' shape, and how many numbers each twig type draws.

#include "output/twig_generation.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "output/output_settings.h"

#include "geometry/constants.h"
#include "output/output_fixtures.h"
#include "output/tree_build.h"

namespace gc::testing {
namespace {

// Base settings under which each node of a short chain but its tip gets a twig: coverage 1.0 picks
// each site, and the fixed length of 0.25 over 2 segments gives steps of 0.125. A test changes
// just the settings it is about.
class TwigTest : public ::testing::Test {
 protected:
  TwigTest() {
    instance.twigType = kTwigUp;
    instance.twigCoverage = 1.0;
    instance.twigRange = 1.0;
    instance.twigSegments = 2;
    instance.twigFixedLength = 1;
    instance.twigFixedLengthValue = 0.25;
    context.segments = 8;
  }

  // A chain of `count` nodes one unit apart along +x, stepIndex 0.
  static std::unique_ptr<SkeletonNode> straightChain(int count) {
    std::vector<Vec3> positions;
    for (int i = 0; i < count; ++i) positions.push_back({static_cast<double>(i), 1.0, 0.0});
    return makeChain(positions, {1.0, 0.0, 0.0});
  }

  // Indices (along the left walk) of the nodes that carry a twig.
  static std::set<std::size_t> twigged(const SkeletonNode* root) {
    std::set<std::size_t> out;
    const auto chain = leftWalk(root);
    for (std::size_t i = 0; i < chain.size(); ++i) {
      // Any right child counts, so a node that hosts a side branch is reported as well as one with
      // a twig.
      if (chain[i]->right) out.insert(i);
    }
    return out;
  }

  ToolInstance instance = kDefaultToolInstance;
  RandomSource generator{99u};
  OutputContext context;
};

// name becomes part of the test's name, so it must be unique in its suite. change is a plain
// function pointer, to which a lambda without captures converts.
struct OffCase {
  const char* name;
  void (*change)(ToolInstance&);
};

class TwigOffTest : public TwigTest, public ::testing::WithParamInterface<OffCase> {};

// Each case switches off one of the settings that would otherwise give twigs. NoLength zeroes
// twigLength while the fixture keeps the fixed length on, so a zero there is expected to stop
// twigs in that mode too.
TEST_P(TwigOffTest, LeavesTheTreeTheCounterAndTheGeneratorAlone) {
  GetParam().change(instance);
  auto root = straightChain(5);
  // An equal state at the end means that no number was drawn, not merely that no twig was added.
  const std::uint32_t state = generator.state();
  generateTwigs(context, root.get(), outputSettings(instance).twigs, generator);
  EXPECT_TRUE(twigged(root.get()).empty());
  EXPECT_EQ(leftWalk(root.get()).size(), 5u);
  EXPECT_EQ(context.twigCounter, 0);
  EXPECT_EQ(generator.state(), state);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwigOffTest,
    ::testing::Values(OffCase{"TypeOff", [](ToolInstance& i) { i.twigType = kTwigOff; }},
                      OffCase{"NoSegments", [](ToolInstance& i) { i.twigSegments = 0; }},
                      OffCase{"NoCoverage", [](ToolInstance& i) { i.twigCoverage = 0.0; }},
                      OffCase{"NoLength", [](ToolInstance& i) { i.twigLength = 0.0; }},
                      OffCase{"NoRange", [](ToolInstance& i) { i.twigRange = 0.0; }}),
    [](const ::testing::TestParamInfo<OffCase>& param) { return param.param.name; });

struct CoverageCase {
  const char* name;
  double coverage;
  std::set<std::size_t> twigged;
};

class TwigCoverageTest : public TwigTest, public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(TwigCoverageTest, EveryKthSiteInPostOrderGetsATwig) {
  // Post-order meets the sites of a six-node chain from the tip's parent
  // (node 4) back to the root (node 0); the first site gets the first twig.
  instance.twigCoverage = GetParam().coverage;
  auto root = straightChain(6);
  generateTwigs(context, root.get(), outputSettings(instance).twigs, generator);
  EXPECT_EQ(twigged(root.get()), GetParam().twigged);
  // The count is five for each coverage: a site moves the counter whether or not it gets a twig,
  // and the tip, node 5, is not a site.
  EXPECT_EQ(context.twigCounter, 5);
}

// The counter runs 0 to 4 over nodes 4 to 0. Coverage 0.5 means a spacing of 2, so counts 0, 2 and
// 4 fall on nodes 4, 2 and 0. For 0.4 the quotient 1 / 0.4 = 2.5 is cut to the same 2; 0.3 gives
// 3, so counts 0 and 3 fall on nodes 4 and 1.
INSTANTIATE_TEST_SUITE_P(Cases, TwigCoverageTest,
                         ::testing::Values(CoverageCase{"Full", 1.0, {0, 1, 2, 3, 4}},
                                           CoverageCase{"Half", 0.5, {0, 2, 4}},
                                           CoverageCase{"FortyPercent", 0.4, {0, 2, 4}},
                                           CoverageCase{"ThirtyPercent", 0.3, {1, 4}},
                                           CoverageCase{"AboveOneCountsAsEverySite", 2.0, {0, 1, 2, 3, 4}}),
                         [](const ::testing::TestParamInfo<CoverageCase>& param) { return param.param.name; });

// Nodes 0 and 1 are past the range, node 2 already has a right child and node 4 is the tip. That
// leaves node 3 and the side branch's base as sites, hence the final counter of 2.
TEST_F(TwigTest, SkipsTipsSideBranchHostsAndNodesPastTheRangeWithoutCounting) {
  // segments × twigRange is 5: stepIndex 5 is out, 4 and below are in.
  context.segments = 10;
  instance.twigRange = 0.5;
  auto root = straightChain(5);
  const auto chain = leftWalk(root.get());
  chain[0]->stepIndex = 9;
  chain[1]->stepIndex = 5;
  chain[2]->stepIndex = 4;
  SkeletonNode* host = chain[2];
  host->right = makeChain({{2.0, 2.0, 0.0}, {2.0, 3.0, 0.0}}, {0.0, 1.0, 0.0});
  const SkeletonNode* sideBase = host->right.get();

  generateTwigs(context, root.get(), outputSettings(instance).twigs, generator);

  EXPECT_EQ(twigged(root.get()), (std::set<std::size_t>{2, 3}));  // 2 only through its side branch
  EXPECT_EQ(host->right.get(), sideBase);
  EXPECT_NE(sideBase->right, nullptr) << "the side branch's base is a site";
  EXPECT_EQ(sideBase->left->right, nullptr) << "a tip is not a site";
  EXPECT_EQ(context.twigCounter, 2);
}

TEST_F(TwigTest, CounterRunsOnAcrossTheTreesInListOrder) {
  // Three two-node trees, one site each; list order is record 1, 2, 0.
  instance.twigCoverage = 0.5;
  instance.optimizationPasses = 0;
  const GrownBranches branches = makeBranches({{{{{0.0, 3.0, 0.0}}, {{0.0, 2.0, 0.0}}}},
                                               {{{{1.0, 1.0, 0.0}}, {{1.0, 0.0, 0.0}}}},
                                               {{{{2.0, 2.0, 0.0}}, {{2.0, 1.0, 0.0}}}}});
  buildTrees(context, branches, outputSettings(instance), generator);
  std::vector<std::pair<double, bool>> trees;
  // The records lie at x 0, 1 and 2, so a root's x tells which record its tree came from.
  for (const TreeEntry* e = context.trees.get(); e != nullptr; e = e->next.get()) {
    trees.push_back({e->root->position.x, e->root->right != nullptr});
  }
  // Counts 0, 1 and 2 fall on the trees at x 1, 2 and 0, and a spacing of 2 skips the middle one.
  // A counter that restarted with each tree would give all three a twig.
  EXPECT_EQ(trees, (std::vector<std::pair<double, bool>>{{1.0, true}, {2.0, false}, {0.0, true}}));
  EXPECT_EQ(context.twigCounter, 3);
}

// Checks the twig chain on host: root on the host, twigSegments further nodes
// each one step of length stepLength from the one before.
void expectTwigChain(const SkeletonNode& host, int segments, double stepLength) {
  // A failed ASSERT leaves this helper but not the test that called it. It has to come first
  // because the next line dereferences host.right.
  ASSERT_NE(host.right, nullptr);
  const auto twig = leftWalk(host.right.get());
  ASSERT_EQ(twig.size(), static_cast<std::size_t>(segments) + 1);
  EXPECT_EQ(twig[0]->position, host.position);
  for (std::size_t i = 0; i < twig.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(twig[i]->isTwig, 1);
    EXPECT_EQ(twig[i]->isTrunk, 0);
    EXPECT_EQ(twig[i]->thickness, 0.001);
    EXPECT_EQ(twig[i]->stepIndex, 1);
    EXPECT_EQ(twig[i]->right, nullptr);
    // This holds for the last node too: its segment has the full step length although no node
    // follows it.
    EXPECT_NEAR(length(twig[i]->segment), stepLength, 1e-12);
    if (i > 0) {
      // The comparison is exact, so a position has to be the very sum of the previous position and
      // segment; the lengths get a tolerance for rounding.
      EXPECT_EQ(twig[i]->position, twig[i - 1]->position + twig[i - 1]->segment);
      EXPECT_NEAR(distance(twig[i]->position, twig[i - 1]->position), stepLength, 1e-12);
    }
  }
}

TEST_F(TwigTest, FixedLengthSplitsIntoEqualSteps) {
  auto root = straightChain(2);
  generateTwigs(context, root.get(), outputSettings(instance).twigs, generator);
  expectTwigChain(*root, 2, 0.125);
}

TEST_F(TwigTest, RelativeLengthScalesTheHostSegment) {
  instance.twigFixedLength = 0;
  instance.twigLength = 2.5;
  instance.twigSegments = 5;
  // The host segment is √(0.4² + 0.3²) = 0.5 long, so the twig is 0.5 × 2.5 = 1.25 long and each
  // of its 5 steps 0.25.
  auto root = makeChain({{0.0, 0.0, 0.0}, {0.0, 0.4, 0.3}}, {0.0, 0.4, 0.3});
  generateTwigs(context, root.get(), outputSettings(instance).twigs, generator);
  expectTwigChain(*root, 5, 0.5 * 2.5 / 5.0);
}

// A cross product of this host segment with the vertical axis is zero, so a direction built from
// one would collapse. A zero or NaN step would fail the length check for the type at hand.
TEST_F(TwigTest, HostSegmentStraightDownStillGetsItsTwig) {
  for (std::int32_t type : {kTwigUp, kTwigDown, kTwigHorizontal, kTwigBranch, kTwigRandom, kTwigSide}) {
    SCOPED_TRACE(type);
    instance.twigType = type;
    auto root = makeChain({{0.0, 2.0, 0.0}, {0.0, 1.0, 0.0}}, {0.0, -1.0, 0.0});
    generateTwigs(context, root.get(), outputSettings(instance).twigs, generator);
    expectTwigChain(*root, 2, 0.125);
  }
}

TEST_F(TwigTest, UpAndDownTwigsStartUpAndDown) {
  for (const auto& [type, sign] : {std::pair{kTwigUp, 1.0}, std::pair{kTwigDown, -1.0}}) {
    instance.twigType = type;
    // The generator is not reseeded between trials, so they run on different numbers. Just the
    // twig's first segment is checked, not where later ones turn.
    for (int trial = 0; trial < 20; ++trial) {
      auto root = straightChain(2);
      generateTwigs(context, root.get(), outputSettings(instance).twigs, generator);
      ASSERT_NE(root->right, nullptr);
      EXPECT_GT(root->right->segment.y * sign, 0.0) << "type " << type << " trial " << trial;
    }
  }
}

// How many numbers a twig of the given type draws on host segment s.
int expectedDraws(std::int32_t type, const Vec3& s, int twigSegments, RandomSource replay) {
  // Counts the numbers spent on the starting direction, none for up and down. replay is a copy, so
  // drawing from it leaves the caller's generator where it was.
  int first = 0;
  switch (type) {
    case kTwigHorizontal:
    case kTwigBranch:
      first = 2;
      break;
    case kTwigSide:
      first = 1;
      break;
    case kTwigRandom: {
      const double x = replay.intBetween(-1, 1);
      const double y = replay.intBetween(-1, 1);
      const double z = replay.intBetween(-1, 1);
      // A draw too close to the host segment costs a fourth number. For the segment (0.3, 0.4, 0),
      // the draw (1, 1, 0) is about 8 degrees off and costs four, while (0, 0, 1) is at a right
      // angle and costs three.
      first = angleBetween(normalized({x, y, z}), s) < kEighthPi ? 4 : 3;
      break;
    }
    default:
      break;
  }
  // With 3 twig segments this is first + 10: 10 for up and down, 11 for side, 12 for horizontal
  // and branch, 13 or 14 for random.
  return first + 1 + 3 + 2 * twigSegments;
}

TEST_F(TwigTest, EachTypeDrawsItsListedNumbers) {
  const Vec3 s{0.3, 0.4, 0.0};
  instance.twigSegments = 3;
  std::set<int> randomTypeDraws;
  for (std::int32_t type : {kTwigUp, kTwigDown, kTwigHorizontal, kTwigBranch, kTwigRandom, kTwigSide}) {
    instance.twigType = type;
    // Several seeds, so that the random type meets both outcomes of its test.
    for (std::uint32_t trial = 0; trial < 100; ++trial) {
      const std::uint32_t seed = trial * 2654435761u;  // spread out: nearby seeds give nearby first draws
      generator = RandomSource(seed);
      const int draws = expectedDraws(type, s, instance.twigSegments, generator);
      if (type == kTwigRandom) randomTypeDraws.insert(draws);
      RandomSource expected(seed);
      // Stepping a second generator from the same seed and comparing states pins how many numbers
      // were drawn, not what was done with them.
      for (int i = 0; i < draws; ++i) expected.raw();
      auto root = makeChain({{0.0, 0.0, 0.0}, {0.3, 0.4, 0.0}}, s);
      context.twigCounter = 0;
      generateTwigs(context, root.get(), outputSettings(instance).twigs, generator);
      ASSERT_EQ(generator.state(), expected.state()) << "type " << type << " seed " << seed;
    }
  }
  EXPECT_EQ(randomTypeDraws.size(), 2u) << "the seeds must meet both outcomes of the random type's angle test";
}

}  // namespace
}  // namespace gc::testing
