/*
 * Computes the leaf and bark pictures from formulas and converts pictures to PNG with libpng. A
 * leaf kind selects a LeafDrawing, whose outline function decides alpha and whose vein function
 * shifts the colour; leafPicture evaluates both over the pixel grid. Bark is layered from noise
 * that wraps at the picture's sides. Nothing varies between runs: the noise is a hash of lattice
 * position and a fixed salt. The PNG functions stand apart and report failures as ModelerError.
 */
#include "modeler/tree_pictures.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "modeler/modeler_error.h"
#include "modeler/printable_text.h"

namespace gc::modeler {

namespace {

constexpr double kPi = std::numbers::pi;
// Sixteen samples give alpha in steps of 1/16: 8 covered samples make 0.5, stored as 128.
constexpr int kSamples = 4;  // per side of a pixel

using Colour = std::array<double, 3>;

Colour mix(const Colour& a, const Colour& b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// A leaf's outline and colour in picture coordinates: u across (0 … 1), v
// from the base (0) to the tip (1).
struct LeafDrawing {
  bool (*inside)(double u, double v);
  Colour blade;
  Colour edge;
  Colour vein;
  double (*vein_strength)(double u, double v);
};

// The stalk, shared by the broad kinds.
bool stalk(double u, double v) { return v < 0.16 && std::abs(u - 0.5) < 0.018; }

double midrib(double u, double width) { return std::clamp(1.0 - std::abs(u - 0.5) / width, 0.0, 1.0); }

bool broadleafInside(double u, double v) {
  if (stalk(u, v)) return true;
  // The blade begins at v = 0.08, below the stalk's end at 0.16, so the two overlap without a gap.
  const double t = (v - 0.08) / 0.92;
  if (t <= 0.0 || t >= 1.0) return false;
  // t lies strictly between 0 and 1 here, so the sine is not negative and the power is defined.
  // The inner exponent moves the sine's peak to t = 0.5^(1/0.75), about 0.40, so the leaf is
  // widest below its middle.
  const double half = 0.47 * std::pow(std::sin(kPi * std::pow(t, 0.75)), 0.85) * (1.0 - 0.2 * t);
  return std::abs(u - 0.5) < half;
}

double broadleafVeins(double u, double v) {
  const double side = std::abs(u - 0.5);
  // Zero along lines where v * 9 - side * 7 is whole, so the side veins climb toward the tip as
  // they leave the midrib. They fade out as this value nears 0.12 and stop at side 0.42.
  const double lateral = std::abs(std::sin(kPi * (v * 9.0 - side * 7.0)));
  return std::max(midrib(u, 0.012), std::clamp(1.0 - lateral / 0.12, 0.0, 1.0) * 0.6 * (side < 0.42 ? 1.0 : 0.0));
}

bool needleInside(double u, double v) {
  // The upper bound also keeps (0.99 - v) from going negative under the fractional power.
  if (v < 0.02 || v > 0.99) return false;
  // Full width from the base, tapering to a point over the last quarter.
  const double half = 0.4 * std::pow(std::min(1.0, (0.99 - v) * 4.0), 0.8);
  return std::abs(u - 0.5) < half;
}

double needleVeins(double u, double) { return midrib(u, 0.08) * 0.5; }

bool palmInside(double u, double v) {
  const double side = std::abs(u - 0.5);
  if (v < 0.99 && side < 0.02) return true;  // the rachis
  const double t = (v - 0.12) / 0.87;
  if (t <= 0.0 || t >= 1.0) return false;
  // Peaks at t = 0.5^(1/0.6), about 0.31, so the frond is widest in the lower third of t. The cut
  // at -0.35 below keeps about 61% of each leaflet period and leaves the rest as a gap.
  const double envelope = 0.48 * std::sin(kPi * std::pow(t, 0.6));
  if (side >= envelope) return false;
  // Leaflets slanting toward the tip, with gaps between them.
  return std::sin(2.0 * kPi * (t * 16.0 - side * 3.0)) > -0.35;
}

double palmVeins(double u, double) { return midrib(u, 0.02); }

bool roundInside(double u, double v) {
  if (stalk(u, v)) return true;
  const double du = u - 0.5, dv = v - 0.55;
  return du * du + dv * dv < 0.43 * 0.43;
}

double roundVeins(double u, double v) {
  const double du = u - 0.5, dv = v - 0.55;
  const double angle = std::atan2(dv, du);
  // Zero at multiples of 2π/7, which makes seven rays; at ±π, where atan2 jumps, both sides give 1
  // and no seam shows.
  const double rays = std::abs(std::sin(angle * 3.5));
  const double r = std::sqrt(du * du + dv * dv);
  return std::clamp(1.0 - rays / 0.08, 0.0, 1.0) * 0.5 * (r < 0.38 ? 1.0 : 0.0);
}

LeafDrawing drawingOf(LeafPicture picture) {
  switch (picture) {
    case LeafPicture::kNeedle:
      return {needleInside, {0.13, 0.36, 0.15}, {0.2, 0.46, 0.2}, {0.26, 0.52, 0.25}, needleVeins};
    case LeafPicture::kPalm:
      return {palmInside, {0.26, 0.52, 0.13}, {0.38, 0.62, 0.18}, {0.5, 0.64, 0.27}, palmVeins};
    case LeafPicture::kRound:
      return {roundInside, {0.28, 0.56, 0.13}, {0.42, 0.68, 0.2}, {0.48, 0.72, 0.3}, roundVeins};
    // The broadleaf drawing also serves any value without a case of its own.
    default:
      return {broadleafInside, {0.22, 0.5, 0.11}, {0.36, 0.62, 0.16}, {0.44, 0.68, 0.25}, broadleafVeins};
  }
}

unsigned char byteOf(double value) { return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

// Value noise over the unit square with a lattice of periodX × periodY
// cells that wraps, smooth (cubic) between lattice points, so that it tiles.
double tilingNoise(double u, double v, int periodX, int periodY, unsigned salt) {
  const double x = u * periodX, y = v * periodY;
  const auto lattice = [periodX, periodY, salt](int i, int j) {
    // Indices are wrapped before hashing, so the cell past the last uses the first column again:
    // with periodX = 4, i = 4 reads the value of i = 0. The added period brings a negative
    // remainder back into range.
    std::uint32_t h = static_cast<std::uint32_t>(((i % periodX) + periodX) % periodX) * 73856093u ^
                      static_cast<std::uint32_t>(((j % periodY) + periodY) % periodY) * 19349663u ^ salt * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xFFFFu) / 65535.0;
  };
  const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
  const double fx = x - i, fy = y - j;
  // Weights with zero slope at both ends, so neighbouring cells join without a crease: 0.25
  // becomes 0.15625 and 0.5 stays 0.5.
  const double sx = fx * fx * (3.0 - 2.0 * fx), sy = fy * fy * (3.0 - 2.0 * fy);
  const double a = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * sx;
  const double b = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * sx;
  return a + (b - a) * sy;
}

}  // namespace

RgbaPicture leafPicture(LeafPicture picture) {
  const LeafDrawing drawing = drawingOf(picture);
  RgbaPicture out{kPictureSize, kPictureSize, std::vector<unsigned char>(kPictureSize * kPictureSize * 4)};
  for (int row = 0; row < kPictureSize; ++row) {
    for (int column = 0; column < kPictureSize; ++column) {
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double u = (column + (sx + 0.5) / kSamples) / kPictureSize;
          const double v = 1.0 - (row + (sy + 0.5) / kSamples) / kPictureSize;
          covered += drawing.inside(u, v) ? 1 : 0;
        }
      }
      const double u = (column + 0.5) / kPictureSize;
      const double v = 1.0 - (row + 0.5) / kPictureSize;
      // Lighter toward the edge and the tip, veins lighter still.
      const double side = std::min(1.0, std::abs(u - 0.5) * 2.2);
      // The weight stays below 0.8, so the edge colour is never shown pure.
      Colour colour = mix(drawing.blade, drawing.edge, 0.5 * side * side + 0.3 * v);
      colour = mix(colour, drawing.vein, drawing.vein_strength(u, v));
      const double grain = 0.94 + 0.06 * tilingNoise(u, v, 24, 24, 7u);
      unsigned char* pixel = &out.rgba[(static_cast<std::size_t>(row) * kPictureSize + column) * 4];
      for (int k = 0; k < 3; ++k) pixel[k] = byteOf(colour[static_cast<std::size_t>(k)] * grain);
      pixel[3] = byteOf(static_cast<double>(covered) / (kSamples * kSamples));
    }
  }
  return out;
}

RgbaPicture barkPicture() {
  RgbaPicture out{kPictureSize, kPictureSize, std::vector<unsigned char>(kPictureSize * kPictureSize * 4)};
  const Colour ridge{0.5, 0.4, 0.3};
  const Colour fissure{0.14, 0.1, 0.07};
  for (int row = 0; row < kPictureSize; ++row) {
    for (int column = 0; column < kPictureSize; ++column) {
      const double u = static_cast<double>(column) / kPictureSize;
      const double v = static_cast<double>(row) / kPictureSize;
      // Fissures along v, wandering across: whole periods over the picture tile.
      const double wander = tilingNoise(u, v, 4, 6, 1u) * 0.9 + tilingNoise(u, v, 8, 3, 2u) * 0.4;
      // u * 7 adds seven whole half-waves across the picture, and the absolute sine repeats after
      // each, so the left and right sides meet; a factor of 7.5 would leave a seam.
      const double fissures = std::abs(std::sin(kPi * (u * 7.0 + wander)));
      const double plates = tilingNoise(u, v, 16, 10, 3u);
      const double fine = tilingNoise(u, v, 64, 32, 4u);
      const double depth = std::pow(fissures, 0.6) * (0.75 + 0.25 * plates);
      Colour colour = mix(fissure, ridge, depth);
      // Weighted by depth, so the fine grain fades out in the dark fissures.
      colour = mix(colour, Colour{0.45, 0.38, 0.3}, 0.2 * fine * depth);
      unsigned char* pixel = &out.rgba[(static_cast<std::size_t>(row) * kPictureSize + column) * 4];
      for (int k = 0; k < 3; ++k) pixel[k] = byteOf(colour[static_cast<std::size_t>(k)]);
      pixel[3] = 255;
    }
  }
  return out;
}

std::string picturePngBytes(const RgbaPicture& picture, bool opaque) {
  if (picture.width <= 0 || picture.height <= 0) throw ModelerError("an empty picture cannot be written as PNG");
  std::vector<unsigned char> pixels;
  if (opaque) {
    pixels.reserve(picture.rgba.size() / 4 * 3);
    // Alpha is dropped, not blended: the three colour bytes are copied as they are.
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) pixels.insert(pixels.end(), &picture.rgba[i], &picture.rgba[i] + 3);
  } else {
    pixels = picture.rgba;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(picture.width);
  png.height = static_cast<png_uint_32>(picture.height);
  png.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  std::string bytes;
  // With a null buffer the call only stores the needed size; the second call writes, and updates
  // size to the bytes used.
  if (png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    bytes.resize(size);
    if (png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) {
      bytes.resize(size);
      return bytes;
    }
  }
  const std::string message = png.message;
  png_image_free(&png);
  throw ModelerError("cannot encode the PNG picture (" + message + ")");
}

std::string readPngFile(const std::string& path) {
  const std::string name = printableText(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelerError(name + ": cannot be opened");
  std::stringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // Reads the header only; the pixels are not decoded here. An empty file gives no bytes and is
  // refused at this point.
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    const std::string message = png.message;
    png_image_free(&png);
    throw ModelerError(name + ": not a PNG picture (" + message + ")");
  }
  const bool empty = png.width == 0 || png.height == 0;
  png_image_free(&png);
  if (empty) throw ModelerError(name + ": the picture is empty");
  return bytes;
}

}  // namespace gc::modeler
