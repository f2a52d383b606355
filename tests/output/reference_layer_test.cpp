// A whole build of every reference case, capture and growth included, writes
// the case's skeleton layer bit for bit.

#include <string>

#include <gtest/gtest.h>

#include "geometry/random_source.h"
#include "growth/background_capture.h"
#include "growth/growth_driver.h"
#include "host/mesh_edit.h"
#include "output/output_step.h"
#include "output/reference_layer.h"
#include "support/fake_mesh.h"
#include "support/reference_case.h"

namespace gc::testing {
namespace {

// Each case name is one test run: the case is loaded, its background polygons are captured,
// branches are grown from them, and the output step writes the skeleton into the same mesh. That
// mesh is then compared with the case's stored layer.json.
class ReferenceLayerTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ReferenceLayerTest, BuildWritesTheReferenceLayer) {
  ReferenceCase c = loadReferenceCase(GetParam());
  host::MeshEdit mesh(c.mesh->op());
  // The count has to be in place before the capture, which takes it as an argument, and before the
  // growth and output settings are derived from the instance.
  c.instance.sourcePolygonCount = usablePolygonCount(*c.mesh);
  LastGrowth last;
  capturePolygons(last.polygons, c.instance.sourcePolygonCount, mesh);

  RandomSource generator(12345u);
  // A failed growth ends the run here, so the output step is not judged on branches that growth
  // did not finish.
  ASSERT_EQ(grow(last, growthSettings(c.instance), growthRecordFields(c.instance), {generator}), 0);
  EXPECT_EQ(runOutputStep(mesh, last.branches, outputSettings(c.instance), generator), 0);

  expectLayerMatches(*c.mesh, readJsonFile(referenceCaseDir(GetParam()) / "layer.json"));
}

INSTANTIATE_TEST_SUITE_P(AllCases, ReferenceLayerTest, ::testing::ValuesIn(referenceCaseNames()), caseTestName);

}  // namespace
}  // namespace gc::testing
