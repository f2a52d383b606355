// The reference-case loader: parameters onto the defaults, crowns as the
// modeller reads OBJ.

#include "support/reference_case.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace gc::testing {
namespace {

// Writes short OBJ texts to a temporary file and checks the mesh loaded from them, then checks
// that the stored cases load and that parameters are applied strictly. The file is named after the
// running test, so tests of different names do not share one. A second write in the same test
// replaces the first, which leaves TearDown a single path to remove.
class ObjCrownTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) {
    path_ = std::filesystem::temp_directory_path() /
            ("gc-crown-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".obj");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(path_) << text;
    return path_;
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::filesystem::path path_;
};

TEST_F(ObjCrownTest, ReadsCoordinatesStraightToFloat) {
  FakeMesh mesh;
  // The y text lies just above the midpoint between 1 and the next float:
  // read as a double it rounds onto the midpoint, and narrowing that to float
  // would round to even (1.0). Read straight to float it rounds up.
  loadObjCrown(write("v 0.1 1.0000000596046448 -2.5e-1\n"), mesh);
  ASSERT_EQ(mesh.backgroundPoints.size(), 1u);
  EXPECT_EQ(mesh.backgroundPoints[0][0], 0.1f);
  EXPECT_EQ(mesh.backgroundPoints[0][1], 1.00000012f);
  EXPECT_EQ(mesh.backgroundPoints[0][2], -0.25f);
}

TEST_F(ObjCrownTest, FacesKeepFileOrderWithRelativeIndicesAndSlashParts) {
  FakeMesh mesh;
  loadObjCrown(write("# a comment\n"
                     "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n"
                     "vt 0 0\nvn 0 1 0\n"
                     "f 1/1/1 2//1 3\n"
                     "f -4 -2 -1   # trailing comment\n"
                     "l 1 2 3\n"
                     "p 4\n"),
               mesh);
  // Two faces, two segments from the three-point line and one point make five, in file order.
  ASSERT_EQ(mesh.background.size(), 5u);
  EXPECT_EQ(mesh.background[0].points, (std::vector<int>{0, 1, 2}));
  // Negative indices count back from the vertices read so far: with four of them, -4, -2 and -1
  // become 0, 2 and 3.
  EXPECT_EQ(mesh.background[1].points, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(mesh.background[2].points, (std::vector<int>{0, 1}));
  EXPECT_EQ(mesh.background[3].points, (std::vector<int>{1, 2}));
  EXPECT_EQ(mesh.background[4].points, (std::vector<int>{3}));
  // Only the two triangles count; pieces of one or two points are kept in the mesh but are not
  // usable.
  EXPECT_EQ(usablePolygonCount(mesh), 2);
}

TEST_F(ObjCrownTest, ErrorsNameTheFileAndLine) {
  FakeMesh mesh;
  const auto file = write("v 0 0 0\nf 1 2 3\n");
  try {
    loadObjCrown(file, mesh);
    FAIL() << "an index past the vertices must be refused";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string() + ":2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(loadObjCrown(write("v 0 x 0\n"), mesh), std::runtime_error);
}

TEST(ReferenceCase, AppliesParametersOntoTheDefaults) {
  const ReferenceCase c = loadReferenceCase("sphere-crooked");
  EXPECT_EQ(c.instance.branches, 120);
  EXPECT_EQ(c.instance.segments, 10);
  EXPECT_EQ(c.instance.subSegments, 3);
  EXPECT_EQ(c.instance.branchCrookedness, 0.5);
  EXPECT_EQ(c.instance.randomSeed, 77);
  // Stays at its default, as loading must leave alone what the case does not set.
  EXPECT_EQ(c.instance.treeCenter, kDefaultToolInstance.treeCenter);
  EXPECT_EQ(usablePolygonCount(*c.mesh), 72);
}

TEST(ReferenceCase, EveryCaseLoads) {
  const auto names = referenceCaseNames();
  // Guards the tests that loop over the names: with an empty list they would pass without checking
  // anything.
  EXPECT_GE(names.size(), 6u);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const ReferenceCase c = loadReferenceCase(name);
    EXPECT_GT(usablePolygonCount(*c.mesh), 0);
  }
}

TEST(ReferenceCase, RefusesUnknownParameters) {
  ToolInstance instance = kDefaultToolInstance;
  // A misspelt key has to be an error; if it were ignored, the case would quietly grow with the
  // default.
  EXPECT_THROW(applyParameters(nlohmann::json{{"brances", 3}}, instance, "p.json"), std::runtime_error);
  // A fraction for a whole-number field is refused, not cut to 2.
  EXPECT_THROW(applyParameters(nlohmann::json{{"branches", 2.5}}, instance, "p.json"), std::runtime_error);
  // The reverse is allowed: a JSON integer is accepted here and reads back as 1.0.
  applyParameters(nlohmann::json{{"treeCenter", 1}}, instance, "p.json");
  EXPECT_EQ(instance.treeCenter, 1.0);
}

}  // namespace
}  // namespace gc::testing
