/*
 * Pins down which pixels drawThumbnailLine lights and how brightly, on a 32 × 32 fake picture. The
 * helper drawn clears the canvas, draws one segment and returns the lit pixels as a map, which the
 * tests compare exactly with a map built by hand. A segment steps along its longer axis and splits
 * its shade between two neighbouring pixels on the other axis.
 */
#include "panel/thumbnail_line.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "panel/fake_panel_host.h"

namespace gc {
namespace {

using testing::FakePanelHost;
using testing::FakePicture;

// Green value by (x, y) of every lit pixel.
using Lit = std::map<std::pair<int, int>, float>;

class ThumbnailLineTest : public ::testing::Test {
 protected:
  // The host member is already constructed when this body runs, so the image functions can be
  // taken from the host services.
  ThumbnailLineTest() {
    const GCImageFuncs* image = host::hostServices().image;
    canvas = {image, image->create(kSize, kSize, GC_IMAGE_RGB_FLOAT), kSize, kSize};
    clear();
  }

  // Needed between drawings because a pixel keeps its brightest green; an earlier segment would
  // otherwise show through.
  void clear() {
    FakePicture& p = FakePanelHost::picture(canvas.picture);
    p.rgb.assign(p.rgb.size(), 0.0f);
  }

  Lit lit() {
    FakePicture& p = FakePanelHost::picture(canvas.picture);
    Lit out;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        EXPECT_EQ(p.at(x, y)[0], 0.0f);
        EXPECT_EQ(p.at(x, y)[2], 0.0f);
        // A pixel given a share of zero is absent from the map, which is why an unsplit segment
        // appears one pixel wide.
        if (p.green(x, y) > 0.0f) out[{x, y}] = p.green(x, y);
      }
    }
    return out;
  }

  Lit drawn(int x0, int y0, int x1, int y1, float shade) {
    clear();
    drawThumbnailLine(canvas, x0, y0, x1, y1, shade);
    return lit();
  }

  // The division comes before the multiplication because the maps are compared exactly. A full
  // share of 65535 yields the shade itself, so some tests write the shade directly.
  static float fraction(int f, float shade) { return static_cast<float>(f) / 65535.0f * shade; }

  static constexpr int kSize = 32;
  FakePanelHost host;
  ThumbnailCanvas canvas;
};

TEST_F(ThumbnailLineTest, HorizontalSegmentLightsTheRowBelowAndStopsBeforeTheFarEnd) {
  Lit expected;
  for (int x = 10; x < 20; ++x) expected[{x, 11}] = 0.8f;
  EXPECT_EQ(drawn(10, 10, 20, 10, 0.8f), expected);
}

TEST_F(ThumbnailLineTest, ASegmentDrawnEitherWayGivesTheSamePixels) {
  struct Case {
    int x0, y0, x1, y1;
  };
  // Covers a level, a rising and a falling segment stepping by column, then a steep one and an
  // exact diagonal stepping by row.
  for (const Case c : {Case{10, 10, 20, 10}, Case{3, 5, 25, 17}, Case{2, 28, 30, 1}, Case{7, 2, 11, 29},
                       Case{1, 1, 21, 21}}) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
    const Lit forward = drawn(c.x0, c.y0, c.x1, c.y1, 0.6f);
    EXPECT_FALSE(forward.empty());
    EXPECT_EQ(drawn(c.x1, c.y1, c.x0, c.y0, 0.6f), forward);
  }
}

TEST_F(ThumbnailLineTest, FractionsSplitTheIntensityBetweenTwoPixels) {
  // Rising by one row over four columns: the slope is a quarter pixel.
  Lit expected{{{0, 1}, fraction(65535, 1.0f)},
               {{1, 0}, fraction(16384, 1.0f)}, {{1, 1}, fraction(49151, 1.0f)},
               {{2, 0}, fraction(32768, 1.0f)}, {{2, 1}, fraction(32767, 1.0f)},
               {{3, 0}, fraction(49152, 1.0f)}, {{3, 1}, fraction(16383, 1.0f)}};
  // At column 1 the row is 0.25, or 16384 of 65536: row 0 gets 16384 and row 1 gets 65535 - 16384
  // = 49151.
  EXPECT_EQ(drawn(0, 0, 4, 1, 1.0f), expected);

  // Falling: the fixed-point row floors, so the pair moves up a row at once.
  expected = {{{0, 5}, fraction(65535, 0.5f)},
              {{1, 3}, fraction(49152, 0.5f)}, {{1, 4}, fraction(16383, 0.5f)},
              {{2, 3}, fraction(32768, 0.5f)}, {{2, 4}, fraction(32767, 0.5f)},
              {{3, 3}, fraction(16384, 0.5f)}, {{3, 4}, fraction(49151, 0.5f)}};
  // At column 1 the row is 3.75, which floors to 3 with a fraction of 49152; that share goes to
  // row 3 and the remaining 16383 to row 4.
  EXPECT_EQ(drawn(0, 4, 4, 3, 0.5f), expected);
}

TEST_F(ThumbnailLineTest, VerticalAndDiagonalSegmentsStepByRow) {
  Lit expected;
  for (int y = 2; y < 12; ++y) expected[{6, y}] = 0.25f;
  EXPECT_EQ(drawn(5, 2, 5, 12, 0.25f), expected);

  // |dx| = |dy| steps by row: the lit pixel is one column right of the diagonal.
  expected = {{{1, 0}, 1.0f}, {{2, 1}, 1.0f}, {{3, 2}, 1.0f}};
  EXPECT_EQ(drawn(0, 0, 3, 3, 1.0f), expected);
}

TEST_F(ThumbnailLineTest, EqualEndPointsDrawNothing) { EXPECT_TRUE(drawn(9, 9, 9, 9, 1.0f).empty()); }

TEST_F(ThumbnailLineTest, APixelKeepsTheBrightestGreenItWasGiven) {
  clear();
  // The brightest shade comes in the middle, so neither keeping the last value, 0.5, nor adding
  // them up would give 0.9.
  for (float shade : {0.3f, 0.9f, 0.5f}) drawThumbnailLine(canvas, 0, 4, 8, 4, shade);
  const Lit result = lit();
  ASSERT_EQ(result.size(), 8u);
  for (const auto& [pixel, green] : result) EXPECT_EQ(green, 0.9f) << pixel.first;
}

TEST_F(ThumbnailLineTest, PixelsOutsideThePictureAreNotPlotted) {
  // The fake host fails the test on any access outside the picture.
  Lit expected;
  for (int x = 0; x < kSize; ++x) expected[{x, 11}] = 1.0f;
  EXPECT_EQ(drawn(-1000000, 10, 1000000, 10, 1.0f), expected);
  // The ends lie 2^31 apart, one more than a 32-bit int can hold, so this also tests the
  // arithmetic on the distance.
  EXPECT_EQ(drawn(1 << 30, 10, -(1 << 30), 10, 1.0f), expected);

  EXPECT_TRUE(drawn(-50, -50, -10, 400, 1.0f).empty());
  EXPECT_TRUE(drawn(5, kSize, 30, kSize + 20, 1.0f).empty());
  // Only the row above the bottom edge of a segment along it shows.
  expected.clear();
  for (int x = 0; x < 10; ++x) expected[{x, kSize - 1}] = 1.0f;
  // A level segment lights the row below it, and here that row is 32, just outside the picture.
  EXPECT_EQ(drawn(0, kSize - 1, 10, kSize - 1, 1.0f), Lit{});
  EXPECT_EQ(drawn(0, kSize - 2, 10, kSize - 2, 1.0f), expected);
}

}  // namespace
}  // namespace gc
