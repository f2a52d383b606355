// The vertex maps of one tube point: which maps, in which order, under which
// flags.

#include "output/point_maps.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/tube_fixtures.h"

namespace gc::testing {
namespace {

// maps lists the expected names in the order they are written.
struct FlagCase {
  std::uint8_t range;
  std::uint8_t thick;
  std::vector<std::string> maps;
};

// The vector passed is zero in each case, so neither GC_vectors nor GC_density appears although
// the last two arguments, 3 and 4, are not zero. GC_branch is written whatever the flags.
TEST(PointMapsTest, FlagsSelectTheWeightMapsAndAZeroVectorEndsTheList) {
  const FlagCase cases[] = {
      {1, 1, {"GC_range", "GC_thick", "GC_branch"}},
      {1, 0, {"GC_range", "GC_branch"}},
      {0, 1, {"GC_thick", "GC_branch"}},
      {0, 0, {"GC_branch"}},
      {2, 255, {"GC_branch"}},  // only exactly 1 switches a map on
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.range} << " " << int{c.thick});
    // A new mesh per case, so that its list holds the maps of this call alone.
    FakeMesh foreground;
    host::MeshEdit mesh(foreground.op());
    OutputContext context;
    context.assignRangeMap = c.range;
    context.assignThickMap = c.thick;
    const GCPointID point = mesh.addPoint({});
    writePointMaps(context, mesh, point, 0.5f, 0.25f, 0.75f, 0.125f, Vec3{}, 3, 4);
    std::vector<std::string> names;
    for (const auto& m : foreground.maps) names.push_back(m.name);
    EXPECT_EQ(names, c.maps);
  }
}

// With both flags at 1 and a nonzero vector all five maps are written. The vector's y is 0, which
// shows that one zero component does not suppress the pair.
TEST(PointMapsTest, ValuesTypesAndTheVectorPair) {
  FakeMesh foreground;
  host::MeshEdit mesh(foreground.op());
  OutputContext context;
  context.assignRangeMap = 1;
  context.assignThickMap = 1;
  const GCPointID point = mesh.addPoint({});
  const Vec3 vector{0.1, 0.0, -0.3};
  writePointMaps(context, mesh, point, 0.5f, 0.25f, 0.75f, 0.125f, vector, 2, 7);

  ASSERT_EQ(foreground.maps.size(), 5u);
  const std::vector<GCTypeCode> types{GC_VMAP_WGHT, GC_VMAP_WGHT, GC_VMAP_TXUV, GC_VMAP_GCVT, GC_VMAP_GCLD};
  // Doubles and integers both arrive as floats: 0.1 becomes 0.1f, and the counts 2 and 7 become
  // 2.0f and 7.0f.
  const std::vector<std::vector<float>> values{
      {0.5f}, {0.25f}, {0.75f, 0.125f}, {0.1f, 0.0f, -0.3f}, {2.0f, 7.0f}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(foreground.maps[i].name);
    EXPECT_EQ(foreground.maps[i].type, types[i]);
    EXPECT_EQ(foreground.maps[i].values, values[i]);
    EXPECT_EQ(foreground.maps[i].point, 0);
    // The values belong to the point itself, not to its corner in one polygon.
    EXPECT_EQ(foreground.maps[i].polygon, -1);
  }
  EXPECT_EQ(foreground.maps[3].name, "GC_vectors");
  EXPECT_EQ(foreground.maps[4].name, "GC_density");
}

}  // namespace
}  // namespace gc::testing
