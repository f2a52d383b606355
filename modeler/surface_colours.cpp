/*
 * Keeps one table of sRGB colours by surface name and derives the linear form from it on demand,
 * so both forms agree. Names must match exactly; an unlisted one falls through to the grey. The
 * bark tint is separate from the table and already linear.
 */
#include "modeler/surface_colours.h"

#include <cmath>

namespace gc::modeler {

namespace {

struct SurfaceColourEntry {
  std::string_view surface;
  std::array<float, 3> colour;
};

constexpr SurfaceColourEntry kSurfaceColours[] = {
    {"GC_trunk", {0.45f, 0.3f, 0.18f}},
    {"GC_root", {0.42f, 0.26f, 0.15f}},
    {"GC_twig", {0.35f, 0.5f, 0.2f}},
};
constexpr std::array<float, 3> kOtherSurfaceColour = {0.78f, 0.78f, 0.78f};

// The sRGB transfer function undone, to four places: finer steps cannot be
// seen, and the files stay readable.
double linearOf(float encoded) {
  const double c = encoded;
  // Near black the curve is a straight line, above that a power. The trunk's red, 0.45, becomes
  // (0.505 / 1.055)^2.4, about 0.1706.
  const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  return std::round(linear * 1e4) / 1e4;
}

}  // namespace

std::array<float, 3> surfaceColour(std::string_view surface) {
  for (const SurfaceColourEntry& entry : kSurfaceColours) {
    if (entry.surface == surface) return entry.colour;
  }
  return kOtherSurfaceColour;
}

std::array<double, 3> linearSurfaceColour(std::string_view surface) {
  const std::array<float, 3> colour = surfaceColour(surface);
  return {linearOf(colour[0]), linearOf(colour[1]), linearOf(colour[2])};
}

std::array<double, 3> barkPictureTint(std::string_view surface) {
  return surface == "GC_twig" ? std::array<double, 3>{0.75, 0.8, 0.6} : std::array<double, 3>{1.0, 1.0, 1.0};
}

}  // namespace gc::modeler
