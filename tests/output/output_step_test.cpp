// The output step: reseeding, building from the module's branch records and
// choosing the writer.

#include "output/output_step.h"

#include <vector>

#include <gtest/gtest.h>

#include "host/mesh_edit.h"
#include "output/output_fixtures.h"
#include "support/fake_mesh.h"

namespace gc::testing {
namespace {

class OutputStepTest : public ::testing::Test {
 protected:
  OutputStepTest() {
    // A trunk with one side branch, and twigs so that the output draws numbers.
    std::vector<NodeFixture> trunk = verticalPath(0.0, 3.0, 0.0, 7);
    trunk[2].sideBranch = 1;
    branches = makeBranches(
        {{trunk}, {{{{1.0, 2.5, 0.5}}, {{0.6, 2.3, 0.2}}, {{0.3, 2.1, 0.1}}, {{0.0, 2.0, 0.0}}}, false}});
    instance.twigType = kTwigRandom;
    instance.twigRange = 1.0;
    instance.twigCoverage = 1.0;
  }

  // Runs the step from the given generator state into a new foreground.
  std::vector<std::vector<double>> run(std::uint32_t state) {
    FakeMesh foreground;
    host::MeshEdit mesh(foreground.op());
    RandomSource generator(state);
    EXPECT_EQ(runOutputStep(mesh, branches, outputSettings(instance), generator), 0);
    polygonCount = foreground.polygons.size();
    return foreground.points;
  }

  GrownBranches branches;
  ToolInstance instance = kDefaultToolInstance;
  std::size_t polygonCount = 0;
};

TEST_F(OutputStepTest, FixedSeedRepeatsTheSkeletonWhateverTheGeneratorState) {
  instance.randomSeed = 7;
  const auto first = run(1u);
  EXPECT_EQ(run(987654321u), first);
  // 7 trunk + 4 branch nodes; every node but the two tips and the side
  // branch's host is a site and carries a three-node twig.
  EXPECT_EQ(first.size(), 11u + 8u * 3u);
  EXPECT_EQ(polygonCount, first.size() - 1);
}

TEST_F(OutputStepTest, SeedZeroGoesOnFromTheGeneratorsState) {
  instance.randomSeed = 0;
  EXPECT_NE(run(1u), run(987654321u));
}

TEST_F(OutputStepTest, WithoutRecordsNothingIsWrittenAndTheSeedIsStillApplied) {
  branches = {};
  instance.randomSeed = 7;
  FakeMesh foreground;
  host::MeshEdit mesh(foreground.op());
  RandomSource generator(123u);
  EXPECT_EQ(runOutputStep(mesh, branches, outputSettings(instance), generator), 0);
  EXPECT_TRUE(foreground.points.empty());
  EXPECT_TRUE(foreground.polygons.empty());
  EXPECT_EQ(generator.state(), 7u);
}

TEST_F(OutputStepTest, UnknownRenderTypeWritesNothing) {
  instance.renderType = 3;
  EXPECT_TRUE(run(1u).empty());
}

}  // namespace
}  // namespace gc::testing
