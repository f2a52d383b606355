#include "panel/thumbnail_line.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace gc {

namespace {

constexpr std::int64_t kOne = 65536;  // 1.0 in 16.16 fixed point

void plot(const ThumbnailCanvas& canvas, std::int64_t x, std::int64_t y, float green) {
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  const int column = static_cast<int>(x);
  const int row = static_cast<int>(y);
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  canvas.image->getPixel(canvas.picture, column, row, rgb);
  if (rgb[1] < green) {
    const float brighter[3] = {0.0f, green, 0.0f};
    canvas.image->setPixel(canvas.picture, column, row, brighter);
  }
}

float intensity(std::int64_t fraction, float shade) {
  return static_cast<float>(fraction) / 65535.0f * shade;
}

}  // namespace

// The fixed-point values are held in 64 bits: they equal the 32-bit ones
// wherever those do not overflow, and step k of the walk is computed as
// start + k × slope (the exact sum of k steps), so the walk can begin at the
// canvas edge instead of at a far-away end point.
void drawThumbnailLine(const ThumbnailCanvas& canvas, int x0, int y0, int x1, int y1, float shade) {
  std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
  std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
  if (dx == 0 && dy == 0) return;

  if ((dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy)) {
    // Mostly horizontal: one column per step, x growing.
    if (dx < 0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dx = -dx;
      dy = -dy;
    }
    const std::int64_t slope = dy * kOne / dx;
    const std::int64_t first = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x0));
    const std::int64_t last = std::min<std::int64_t>(dx, static_cast<std::int64_t>(canvas.width) - x0);
    for (std::int64_t k = first; k < last; ++k) {
      const std::int64_t y = y0 * kOne + k * slope;
      const std::int64_t f = y & 0xFFFF;
      const std::int64_t column = x0 + k;
      plot(canvas, column, y >> 16, intensity(f, shade));
      plot(canvas, column, (y >> 16) + 1, intensity(65535 - f, shade));
    }
  } else {
    // Mostly vertical (or diagonal): one row per step, y growing.
    if (dy < 0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dx = -dx;
      dy = -dy;
    }
    const std::int64_t slope = dx * kOne / dy;
    const std::int64_t first = std::max<std::int64_t>(0, -static_cast<std::int64_t>(y0));
    const std::int64_t last = std::min<std::int64_t>(dy, static_cast<std::int64_t>(canvas.height) - y0);
    for (std::int64_t k = first; k < last; ++k) {
      const std::int64_t x = x0 * kOne + k * slope;
      const std::int64_t f = x & 0xFFFF;
      const std::int64_t row = y0 + k;
      plot(canvas, x >> 16, row, intensity(f, shade));
      plot(canvas, (x >> 16) + 1, row, intensity(65535 - f, shade));
    }
  }
}

}  // namespace gc
