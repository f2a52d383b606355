// The output step on the reference cases' grown paths reproduces their
// skeleton layers bit for bit.

#include <string>

#include <gtest/gtest.h>

#include "geometry/random_source.h"
#include "host/mesh_edit.h"
#include "output/grown_paths.h"
#include "output/output_step.h"
#include "support/fake_mesh.h"
#include "support/reference_case.h"

namespace gc::testing {
namespace {

class ReferencePathsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void TearDown() override { branchRecords() = {}; }
};

TEST_P(ReferencePathsTest, SkeletonMatchesTheReferenceLayer) {
  ReferenceCase c = loadReferenceCase(GetParam());
  branchRecords() = loadGrownPaths(referenceCaseDir(GetParam()) / "paths.json");
  const nlohmann::json layer = readJsonFile(referenceCaseDir(GetParam()) / "layer.json");

  FakeMesh foreground;
  host::MeshEdit mesh(foreground.op());
  RandomSource generator(12345u);  // overwritten by the step's reseed
  EXPECT_EQ(runOutputStep(mesh, c.instance, generator), 0);

  const nlohmann::json& points = layer.at("points");
  ASSERT_EQ(foreground.points.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_EQ(foreground.points[i][k], points[i][k].get<double>()) << "point " << i << " coordinate " << k;
    }
  }
  const nlohmann::json& polygons = layer.at("polygons");
  ASSERT_EQ(foreground.polygons.size(), polygons.size());
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    const auto& p = foreground.polygons[i];
    EXPECT_EQ(p.type, GC_TYPE_FACE) << "polygon " << i;
    EXPECT_FALSE(p.hasSurface) << "polygon " << i;
    ASSERT_EQ(p.points, polygons[i].at("points").get<std::vector<int>>()) << "polygon " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(AllCases, ReferencePathsTest, ::testing::ValuesIn(referenceCaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace gc::testing
