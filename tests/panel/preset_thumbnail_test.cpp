#include "panel/preset_thumbnail.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "panel/fake_panel_host.h"
#include "panel/grown_scene.h"
#include "record/tool_instance.h"

namespace gc {
namespace {

using testing::FakePanelHost;
using testing::FakePicture;

using Lit = std::map<std::pair<int, int>, float>;

class PresetThumbnailTest : public ::testing::Test {
 protected:
  LastGrowth scene;

  // Makes the 128 × 128 picture and returns its lit pixels; checks that it
  // was cleared and that red and blue stay 0.
  Lit thumbnail() {
    GCImageID image = makeThumbnail(scene, 128, 128);
    EXPECT_NE(image, nullptr);
    if (!image) return {};
    FakePicture& p = FakePanelHost::picture(image);
    Lit out;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        EXPECT_EQ(p.at(x, y)[0], 0.0f);
        EXPECT_EQ(p.at(x, y)[2], 0.0f);
        EXPECT_GE(p.green(x, y), 0.0f);
        if (p.green(x, y) > 0.0f) out[{x, y}] = p.green(x, y);
      }
    }
    return out;
  }

  FakePanelHost host;
};

TEST_F(PresetThumbnailTest, NoPictureWithoutACapturedBackgroundAndAGrownTree) {
  EXPECT_EQ(makeThumbnail(scene, 128, 128), nullptr);
  testing::setCapturedPolygons(scene, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
  EXPECT_EQ(makeThumbnail(scene, 128, 128), nullptr);
  testing::clearGrownScene(scene);
  testing::setGrownPaths(scene, {{{0, 1, 0}, {0, 0, 0}}});
  EXPECT_EQ(makeThumbnail(scene, 128, 128), nullptr);
  EXPECT_TRUE(host.createdTypes.empty());

  testing::setCapturedPolygons(scene, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
  host.giveImage = false;
  EXPECT_EQ(makeThumbnail(scene, 128, 128), nullptr);
  EXPECT_EQ(host.createdTypes, std::vector<int>{GC_IMAGE_RGB_FLOAT});
}

TEST_F(PresetThumbnailTest, ABackgroundTwoWideAndOneHighIsDrawnAtScale64) {
  // x from −1 to 1, y up to 1: the origin maps to column 64, the ground to row 128.
  testing::setCapturedPolygons(scene, {{{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
  testing::setGrownPaths(scene, {{{0, 1, 0}, {0, 0, 0}}});
  Lit expected;
  for (int y = 64; y < 128; ++y) expected[{65, y}] = 1.0f;  // no depth: every segment at full shade
  EXPECT_EQ(thumbnail(), expected);
}

TEST_F(PresetThumbnailTest, ABackgroundOneWideAndFourHighIsDrawnAtScale32) {
  // All x ≥ 0: the left edge stays at x = 0. z from −1 to 1: a node at z = 0 is half bright.
  testing::setCapturedPolygons(scene, {{{0, 0, -1}, {1, 0, 1}, {1, 4, 0}}});
  testing::setGrownPaths(scene, {{{1, 4, -1}, {0, 0, 0}}});
  const Lit result = thumbnail();
  // From (32, 0) down to (0, 128): a quarter column per row, so every fourth
  // row lights one pixel and the others two.
  EXPECT_EQ(result.size(), 224u);
  EXPECT_EQ(result.at({33, 0}), 0.5f);
  EXPECT_EQ(result.at({32, 4}), 0.5f);
  EXPECT_EQ(result.at({17, 64}), 0.5f);
  EXPECT_EQ(result.at({2, 124}), 0.5f);
}

TEST_F(PresetThumbnailTest, EachSegmentIsShadedByTheDepthOfTheNodeItEndsAt) {
  testing::setCapturedPolygons(scene, {{{-1, 0, 0}, {1, 0, 4}, {1, 2, 0}}});  // scale 64, z from 0 to 4
  testing::setGrownPaths(scene, {{{-0.5, 1.5, 0}, {0, 1.5, 1}, {0.5, 1.5, 3}},  // tip at the front
                          {},                                        // a record without a path
                          {{-1, 1, 0}, {-1, 0.5, -2}}});              // ends in front of the crown
  const Lit result = thumbnail();
  EXPECT_EQ(result.at({40, 33}), 0.75f);  // first segment, row 32 + 1
  EXPECT_EQ(result.at({80, 33}), 0.25f);  // second segment
  EXPECT_EQ(result.at({1, 64}), 1.5f);    // in front of the crown: brighter than 1
}

TEST_F(PresetThumbnailTest, ABackgroundWithoutWidthOrHeightGivesABlackPicture) {
  testing::setCapturedPolygons(scene, {{{0, 0, 0}, {0, 0, 1}, {0, -1, 2}}});
  testing::setGrownPaths(scene, {{{0, 0, 0}, {0, -1, 1}}});
  EXPECT_TRUE(thumbnail().empty());
  EXPECT_EQ(host.pictures.size(), 1u);
}

TEST_F(PresetThumbnailTest, NodesFarOutsideTheFrameAreClippedAway) {
  // The fake host fails the test on any pixel outside the picture.
  testing::setCapturedPolygons(scene, {{{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}}});
  testing::setGrownPaths(scene, {{{0, 0.5, 0}, {1e12, 0.5, 0}, {-1e300, -1e300, 0}, {0, 1e300, 0}}});
  const Lit result = thumbnail();
  for (int x = 64; x < 128; ++x) EXPECT_EQ(result.count({x, 97}), 1u) << x;
}

}  // namespace
}  // namespace gc
