/*
 * Looks for the first unusable number in a layer and words a message about it. The layer's own
 * flag settles the usual case at once; when it is set, findNonFinite walks points, then each map's
 * point and corner values, and returns at the first hit.
 */
#include "modeler/finite_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

namespace gc::modeler {

namespace {

// to_chars gives the shortest text that reads back as the same double, at most 24 characters, so
// 32 are enough.
std::string number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

template <class T>
std::string tuple(std::span<const T> values) {
  std::string text = "(";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) text += ", ";
    text += number(static_cast<double>(values[i]));
  }
  return text + ")";
}

template <class T>
bool allFinite(std::span<const T> values) {
  return std::all_of(values.begin(), values.end(), [](T v) { return std::isfinite(v); });
}

}  // namespace

std::optional<std::string> findNonFinite(const ForegroundLayer& layer) {
  // Every number was checked when it was added; the walk only finds which.
  if (!layer.holdsNonFinite()) return std::nullopt;
  const auto& points = layer.points();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::span<const double> p(points[i]);
    if (!allFinite(p)) return "point " + std::to_string(i) + " is " + tuple(p);
    // Tested after allFinite, so that NaN and infinity get the plain message. 1e40 is finite as a
    // double but too large for a float.
    if (!std::all_of(p.begin(), p.end(), fitsSinglePrecision)) {
      return "point " + std::to_string(i) + " is " + tuple(p) + ", beyond single precision";
    }
  }
  for (const VertexMap& map : layer.maps()) {
    std::optional<std::string> found;
    // The callback cannot end the walk, so found keeps later hits from replacing the first.
    map.forEachPoint([&](std::size_t point, std::span<const float> v) {
      if (!found && !allFinite(v)) {
        found = "vertex map \"" + map.name + "\" holds " + tuple(v) + " at point " + std::to_string(point);
      }
    });
    if (found) return found;
    for (const CornerValue& corner : map.corners()) {
      const std::span<const float> v = map.values(corner);
      if (!allFinite(v)) {
        return "vertex map \"" + map.name + "\" holds " + tuple(v) + " at point " + std::to_string(corner.point) +
               " of polygon " + std::to_string(corner.polygon);
      }
    }
  }
  return std::nullopt;
}

}  // namespace gc::modeler
