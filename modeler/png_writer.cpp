/*
 * Turns a float RGB image into PNG bytes in memory through libpng's simplified API, after bringing
 * each channel to 8 bits; encoding failures are thrown as ModelerError.
 */
#include "modeler/png_writer.h"

#include <png.h>

#include <cmath>
#include <vector>

#include "modeler/modeler_error.h"

namespace gc::modeler {

unsigned char channelByte(float channel) {
  // The negated test sends NaN to 0 along with zero and negatives. Further down, 0.5 becomes
  // 127.5, which lround takes to 128.
  if (!(channel > 0.0f)) return 0;
  if (channel >= 1.0f) return 255;
  return static_cast<unsigned char>(std::lround(static_cast<double>(channel) * 255.0));
}

std::string pngBytes(const Image& image) {
  if (image.width <= 0 || image.height <= 0) throw ModelerError("an empty image cannot be written as PNG");
  std::vector<unsigned char> pixels(image.rgb.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = channelByte(image.rgb[i]);

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // First the size, then the bytes.
  png_alloc_size_t size = 0;
  // A null buffer makes libpng only report the size needed; the row stride of 0 means rows packed
  // without padding.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    throw ModelerError(std::string("cannot encode the PNG image (") + png.message + ")");
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    throw ModelerError(std::string("cannot encode the PNG image (") + png.message + ")");
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace gc::modeler
