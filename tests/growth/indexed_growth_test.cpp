// Growth with the spatial indices (the tips' grid and the paths' indices)
// gives byte for byte the paths of growth with the literal scans and walks,
// over many crowns, settings and seeds.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "growth/paths_report.h"
#include "growth/search_mode.h"
#include "growth_test_support.h"

namespace gc::testing {
namespace {

#ifdef GROVECRAFT_SANITIZED
// Grows one crown twice with the same settings, once in each search mode, and compares the two
// reports as whole strings. Each growth gets its own LastGrowth, its own generator and its own
// copy of the settings, so the two share nothing but the mesh. Hand-picked and drawn settings
// reach the comparison through expectSamePaths, while the stored reference cases bring their own
// mesh and call grownPaths directly. The two sizes here are smaller when GROVECRAFT_SANITIZED is
// defined.
constexpr int kRandomCases = 12;
constexpr int kLargestBranches = 60;
#else
constexpr int kRandomCases = 48;
constexpr int kLargestBranches = 300;
#endif

struct Crown {
  const char* folder;  // "samples" or the reference vectors
  const char* file;
};

// Case::crown is an index into this table and the random test draws it from 0 to 4, so reordering
// rows changes which crown a case uses, and a new row needs a wider draw.
constexpr Crown kCrowns[] = {
    {"samples", "round.obj"},        {"samples", "tall.obj"},         {"samples", "broad.obj"},
    {"vectors", "crown-sphere.obj"}, {"vectors", "crown-box.obj"},
};

std::filesystem::path crownPath(const Crown& crown) {
  // The conversion to std::string makes == compare the text; two const char* would compare as
  // addresses.
  if (std::string(crown.folder) == "samples") return std::filesystem::path(GC_SOURCE_DIR) / "samples" / crown.file;
  return referenceVectorsDir() / crown.file;
}

// The paths report of one growth in the given search mode, with the
// generator's state after it.
std::string grownPaths(FakeMesh& mesh, ToolInstance instance, SearchMode mode) {
  LastGrowth last;
  // The crown must be captured into last before growInto can work from it. Instance is a copy, so
  // whatever is written to it here cannot reach the run in the other mode.
  captureBackground(mesh, instance, last);
  RandomSource generator(99);
  const int result = growInto(last, instance, generator, 0, nullptr, mode);
  // The result code leads the string, so modes that end with different codes differ even when
  // their records agree. The generator's state likewise shows a draw made in one mode only.
  return std::to_string(result) + pathsReport(last.branches, instance.backgroundTop, generator.state());
}

struct Case {
  std::string name;
  int crown;
  ToolInstance instance;
};

void expectSamePaths(const Case& c) {
  FakeMesh mesh;
  loadObjCrown(crownPath(kCrowns[c.crown]), mesh);
  const std::string reference = grownPaths(mesh, c.instance, SearchMode::Reference);
  const std::string indexed = grownPaths(mesh, c.instance, SearchMode::Indexed);
  // The sizes are asserted first because std::mismatch below takes no end for its second range:
  // with a shorter indexed report it could read past that report's end.
  ASSERT_EQ(reference.size(), indexed.size()) << c.name;
  // Comparing inside EXPECT_TRUE keeps a failure from printing both reports in full; the message
  // gives only the first differing byte.
  EXPECT_TRUE(reference == indexed) << c.name << ": the reports differ from byte "
                                    << std::mismatch(reference.begin(), reference.end(), indexed.begin()).first -
                                           reference.begin();
}

class IndexedGrowth : public GrowthTest {};

TEST_F(IndexedGrowth, SettingsThatChangeTheSearchesGiveTheReferencePaths) {
  // Each call starts again from the defaults, so a row differs from them only in the fields it
  // names.
  const auto with = [](auto change) {
    ToolInstance instance = kDefaultToolInstance;
    change(instance);
    return instance;
  };
  const std::vector<Case> cases = {
      {"defaults", 0, kDefaultToolInstance},
      {"no trunks: record 0 grows as a branch and is the attach path", 1,
       with([](ToolInstance& i) { i.trunks = 0; })},
      {"several trunks, sorted, influence on", 2, with([](ToolInstance& i) {
         i.trunks = 4;
         i.sortBranches = 1;
         i.trunkInfluence = kInfluenceOn;
       })},
      {"influence off, late forks", 3, with([](ToolInstance& i) {
         i.trunkInfluence = kInfluenceOff;
         i.lastForkDistance = 1.0;
       })},
      {"one sub-segment, fewest segments", 4, with([](ToolInstance& i) {
         i.subSegments = 1;
         i.segments = 4;
       })},
      {"every tip its own trunk but one", 0, with([](ToolInstance& i) {
         // With 12 branches and 11 trunks a single tip is left that is not a trunk.
         i.branches = 12;
         i.trunks = 11;
       })},
      {"two branches", 1, with([](ToolInstance& i) { i.branches = 2; })},
      {"straight branches and trunks", 2, with([](ToolInstance& i) {
         i.branchCrookedness = 0.0;
         i.trunkCrookedness = 0.0;
         i.tipsJitter = 0.0;
       })},
      {"large: many branches, 25 segments, 4 sub-segments", 0, with([](ToolInstance& i) {
         i.branches = kLargestBranches;
         i.segments = 25;
         i.subSegments = 4;
       })},
  };
  for (const Case& c : cases) expectSamePaths(c);
}

TEST_F(IndexedGrowth, SettingsThatChangeTheSpacingTestGiveTheReferencePaths) {
  const auto with = [](auto change) {
    ToolInstance instance = kDefaultToolInstance;
    change(instance);
    return instance;
  };
  const std::vector<Case> cases = {
      {"dense tips: many branches, wide spacing, many tries", 0, with([](ToolInstance& i) {
         i.branches = kLargestBranches;
         i.distributionPower = 3.0;
         i.iterations = 40;
       })},
      {"random rejection drawn before each test", 1, with([](ToolInstance& i) {
         i.tipSpacingTest = 1;
         i.iterations = 20;
       })},
      {"one try, no jitter: tips on the crown's faces", 3, with([](ToolInstance& i) {
         i.iterations = 1;
         i.tipsJitter = 0.0;
       })},
      {"tips jittered far off the faces", 4, with([](ToolInstance& i) { i.tipsJitter = 2.0; })},
      {"tight spacing", 2, with([](ToolInstance& i) { i.distributionPower = 0.05; })},
  };
  for (const Case& c : cases) expectSamePaths(c);
}

TEST_F(IndexedGrowth, RandomSettingsGiveTheReferencePaths) {
  // Settings drawn from a generator of the tests' own, so that every run
  // checks the same cases.
  RandomSource pick(2024);
  for (int n = 0; n < kRandomCases; ++n) {
    // The order of the draws is part of the test. Braced initializers run left to right, so the
    // crown is drawn first and the settings follow line by line; a draw added or moved changes the
    // values of every later draw.
    Case c{"random case " + std::to_string(n), pick.intBetween(0, 4), kDefaultToolInstance};
    ToolInstance& i = c.instance;
    i.randomSeed = pick.intBetween(1, 30000);
    i.branches = pick.intBetween(2, 160);
    // Short branches are favoured: with even draws, 4 to 10 segments come up in 1/2 + 1/2 · 7/22,
    // about two cases in three.
    i.segments = pick.coin() ? pick.intBetween(4, 10) : pick.intBetween(4, 25);
    i.subSegments = pick.intBetween(1, 4);
    // Drawn without regard to branches, so 3 trunks can meet a crown of 2 branches.
    i.trunks = pick.intBetween(0, 3);
    i.sortBranches = pick.coin() ? 1 : 0;
    i.trunkInfluence = pick.intBetween(0, 2);
    // Gives 0, 0.5 or 1.0.
    i.lastForkDistance = pick.intBetween(0, 2) * 0.5;
    i.branchCrookedness = pick.realBetween(0.0, 0.6);
    i.trunkThickType = pick.intBetween(0, 1);
    i.offsetFromTrunk = pick.realBetween(0.0, 0.3);
    i.distributionPower = pick.realBetween(0.1, 3.0);
    i.iterations = pick.intBetween(1, 30);
    i.tipSpacingTest = pick.coin() ? 1 : 0;
    expectSamePaths(c);
  }
}

TEST_F(IndexedGrowth, ReferenceCasesGiveTheReferencePaths) {
  for (const std::string& name : referenceCaseNames()) {
    ReferenceCase c = loadReferenceCase(name);
    const std::string reference = grownPaths(*c.mesh, c.instance, SearchMode::Reference);
    const std::string indexed = grownPaths(*c.mesh, c.instance, SearchMode::Indexed);
    EXPECT_TRUE(reference == indexed) << name;
  }
}

}  // namespace
}  // namespace gc::testing
