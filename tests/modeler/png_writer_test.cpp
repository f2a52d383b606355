/*
 * Checks the conversion of float channels to bytes, then encodes a small image and decodes it
 * again with libpng, so the PNG is judged by an independent reader.
 */
#include "modeler/png_writer.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace gc::modeler {
namespace {

// For example 0.5 × 255 is 127.5, which rounds up to 128. NaN has no order, so a plain clamp might
// let it through; it must give 0.
TEST(PngWriterTest, ChannelsAreClampedThenRoundedToTheNearestByte) {
  const struct {
    float channel;
    int byte;
  } cases[] = {
      {-0.5f, 0}, {0.0f, 0}, {0.5f / 255.0f, 1}, {0.49f / 255.0f, 0}, {0.5f, 128}, {254.4f / 255.0f, 254},
      {1.0f, 255}, {1.7f, 255},  // the thumbnail's shade may exceed 1
      {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    EXPECT_EQ(channelByte(c.channel), c.byte);
  }
}

TEST(PngWriterTest, TheBytesDecodeBackToTheImage) {
  Image image{3, 2, std::vector<float>(18, 0.0f)};
  image.pixel(0, 0)[1] = 1.0f;
  image.pixel(2, 1)[0] = 2.0f;
  image.pixel(2, 1)[2] = 0.5f;
  const std::string bytes = pngBytes(image);

  png_image decoded{};
  // libpng's simplified reader requires the version to be set before reading begins.
  decoded.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&decoded, bytes.data(), bytes.size()));
  // Set after the header is read, which fills in the file's own format, and before the buffer is
  // sized, since the size depends on it.
  decoded.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(decoded));
  ASSERT_TRUE(png_image_finish_read(&decoded, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(decoded.width, 3u);
  EXPECT_EQ(decoded.height, 2u);
  EXPECT_EQ(pixels, (std::vector<unsigned char>{0, 255, 0, 0, 0, 0, 0, 0, 0,  //
                                                0, 0, 0, 0, 0, 0, 255, 0, 128}));
}

}  // namespace
}  // namespace gc::modeler
