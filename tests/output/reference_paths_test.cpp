// The output step on the reference cases' grown paths reproduces their
// skeleton layers bit for bit.

#include <string>

#include <gtest/gtest.h>

#include "geometry/random_source.h"
#include "host/mesh_edit.h"
#include "output/grown_paths.h"
#include "output/output_step.h"
#include "output/reference_layer.h"
#include "support/fake_mesh.h"
#include "support/reference_case.h"

namespace gc::testing {
namespace {

class ReferencePathsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferencePathsTest, SkeletonMatchesTheReferenceLayer) {
  ReferenceCase c = loadReferenceCase(GetParam());
  const GrownBranches branches = loadGrownPaths(referenceCaseDir(GetParam()) / "paths.json");

  FakeMesh foreground;
  host::MeshEdit mesh(foreground.op());
  RandomSource generator(12345u);  // every case has a seed, which the step applies
  EXPECT_EQ(runOutputStep(mesh, branches, outputSettings(c.instance), generator), 0);

  expectLayerMatches(foreground, readJsonFile(referenceCaseDir(GetParam()) / "layer.json"));
}

INSTANTIATE_TEST_SUITE_P(AllCases, ReferencePathsTest, ::testing::ValuesIn(referenceCaseNames()), caseTestName);

}  // namespace
}  // namespace gc::testing
