/*
 * Runs the real chain from a stored mesh to a finished thumbnail and compares the result with a
 * stored picture. For each reference case it captures the mesh's polygons, grows a tree into the
 * same LastGrowth and draws that with makeThumbnail. The comparison is exact, so a change in
 * capture, growth or drawing that alters a single channel value fails the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "geometry/random_source.h"
#include "growth/background_capture.h"
#include "growth/growth_driver.h"
#include "host/mesh_edit.h"
#include "panel/fake_panel_host.h"
#include "panel/grown_scene.h"
#include "panel/preset_thumbnail.h"
#include "support/reference_case.h"

namespace gc {
namespace {

using namespace gc::testing;

class ReferenceThumbnail : public ::testing::TestWithParam<std::string> {
 protected:
  FakePanelHost host;
};

// Every pixel of the 128 × 128 picture of the grown reference tree, exactly.
TEST_P(ReferenceThumbnail, DrawsTheReferencePicture) {
  ReferenceCase c = loadReferenceCase(GetParam());
  const auto expected = readJsonFile(referenceCaseDir(GetParam()) / "thumbnail.json");
  ASSERT_EQ(expected.at("width").get<int>(), 128);
  ASSERT_EQ(expected.at("height").get<int>(), 128);
  // An empty list would describe a black picture, and a thumbnail with nothing drawn would then
  // pass.
  ASSERT_FALSE(expected.at("green").empty());

  // Set before the capture, which takes this count, and before the growth settings are derived
  // from the same instance.
  c.instance.sourcePolygonCount = usablePolygonCount(*c.mesh);
  host::MeshEdit edit(c.mesh->op());
  LastGrowth last;
  capturePolygons(last.polygons, c.instance.sourcePolygonCount, edit);
  // Built afresh for each case, so no case depends on numbers drawn by another.
  RandomSource generator(1);
  ASSERT_EQ(grow(last, growthSettings(c.instance), growthRecordFields(c.instance), {generator}), 0);

  GCImageID image = makeThumbnail(last, 128, 128);
  ASSERT_NE(image, nullptr);
  FakePicture& picture = FakePanelHost::picture(image);

  // The expected picture: black except for the listed greens.
  FakePicture want;
  want.width = 128;
  want.height = 128;
  want.rgb.assign(128 * 128 * 3, 0.0f);
  for (const auto& pixel : expected.at("green")) {
    const int x = pixel.at(0).get<int>();
    const int y = pixel.at(1).get<int>();
    // The file lists lit pixels as x, y and green; the stored double is narrowed because the
    // picture holds floats.
    want.at(x, y)[1] = static_cast<float>(pixel.at(2).get<double>());
  }

  int differences = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      for (int k = 0; k < 3; ++k) {
        if (picture.at(x, y)[k] == want.at(x, y)[k]) continue;
        // Counts each mismatch but prints the first ten, since a shifted picture could otherwise
        // produce thousands of messages.
        if (++differences <= 10) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << k << ": " << picture.at(x, y)[k]
                        << ", expected " << want.at(x, y)[k];
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

INSTANTIATE_TEST_SUITE_P(AllCases, ReferenceThumbnail, ::testing::ValuesIn(referenceCaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // "a-b" becomes "a_b". Two cases differing only in that character would
                           // collide.
                           std::string name = param.param;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace gc
