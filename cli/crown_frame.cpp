/*
 * Moves crowns from their file's axes and position into the tool's frame, where y is up and the
 * trunk stands at the origin, and moves grown trees back. placeCrowns turns the points, then
 * shifts them, and returns the frame it used; putTreeBack undoes the two steps in reverse order,
 * so it needs that same frame. The foot is kept in the tool's axes, after the turn. A separate
 * check warns when a crown's extent suggests that the wrong up axis was chosen.
 */
#include "cli/crown_frame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "modeler/modeler_error.h"
#include "modeler/printable_text.h"

namespace gc::cli {

namespace {

using modeler::BackgroundLayer;
using modeler::ModelerError;

std::optional<double> number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text, so "11, -4" is refused for the space before -4.
  // from_chars also reads "inf" and "nan", which the isfinite test rejects.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The least and greatest coordinate of every point, per axis.
struct Extent {
  // Infinite starting bounds let the first point set both ends; they mean nothing while empty is
  // true, so callers test that first.
  std::array<double, 3> low{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity()};
  std::array<double, 3> high{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  bool empty = true;

  void add(const std::array<float, 3>& p) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], static_cast<double>(p[axis]));
      high[axis] = std::max(high[axis], static_cast<double>(p[axis]));
    }
    empty = false;
  }
};

// A point of a crown file as the tool sees it.
std::array<float, 3> turned(const std::array<float, 3>& p, UpAxis up) {
  // A quarter turn about x, which keeps the crown from being mirrored: (1, 2, 3) becomes (1, 3,
  // -2).
  return up == UpAxis::kZ ? std::array<float, 3>{p[0], p[2], -p[1]} : p;
}

std::string shortNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3g", value);
  return buffer;
}

std::string span(const Extent& extent, std::size_t axis) {
  return shortNumber(extent.low[axis]) + " to " + shortNumber(extent.high[axis]);
}

}  // namespace

FootPlacement parseFoot(std::string_view text) {
  if (text == "centre" || text == "center") return {FootPlacement::Kind::kCentre, {}};
  const std::size_t comma = text.find(',');
  if (comma != std::string_view::npos) {
    const auto first = number(text.substr(0, comma));
    const auto second = number(text.substr(comma + 1));
    if (first && second) return {FootPlacement::Kind::kPoint, {*first, *second}};
  }
  throw ModelerError("--foot " + modeler::printableText(text) +
                     ": expects X,Z (two numbers on the ground, as in 11,-4) or centre");
}

CrownFrame placeCrowns(std::vector<BackgroundLayer>& crowns, UpAxis up, const FootPlacement& foot) {
  CrownFrame frame{up, {}};
  if (up == UpAxis::kZ) {
    for (BackgroundLayer& crown : crowns) {
      for (std::array<float, 3>& p : crown.points) p = turned(p, up);
    }
  }
  if (foot.kind == FootPlacement::Kind::kOrigin) return frame;
  if (foot.kind == FootPlacement::Kind::kPoint) {
    // The file's second ground axis is z, or y for a Z-up crown, which the
    // turn takes to −z.
    frame.foot = {foot.point[0], up == UpAxis::kZ ? -foot.point[1] : foot.point[1]};
  } else {
    Extent extent;
    for (const BackgroundLayer& crown : crowns) {
      for (const std::array<float, 3>& p : crown.points) extent.add(p);
    }
    // Crowns without points have no centre, so the frame keeps its zero foot.
    if (extent.empty) return frame;
    // The middle of the box around all crowns together, not the mean of their points: x from 2 to
    // 10 gives 6 however the points are spread.
    frame.foot = {(extent.low[0] + extent.high[0]) / 2.0, (extent.low[2] + extent.high[2]) / 2.0};
  }
  for (BackgroundLayer& crown : crowns) {
    for (std::array<float, 3>& p : crown.points) {
      // Height is left alone, as the foot lies on the ground. Subtracting in double rounds each
      // coordinate only once, on the way back to float.
      p[0] = static_cast<float>(static_cast<double>(p[0]) - frame.foot[0]);
      p[2] = static_cast<float>(static_cast<double>(p[2]) - frame.foot[1]);
    }
  }
  return frame;
}

namespace {

// Where a point of the tool's frame stands in the crowns' own.
std::function<void(std::array<double, 3>&)> pointMoverBack(const CrownFrame& frame) {
  return [frame](std::array<double, 3>& p) {
    // The shift comes before the turn because the foot is measured in the tool's axes; the other
    // order would add it along the wrong ones.
    p[0] += frame.foot[0];
    p[2] += frame.foot[1];
    if (frame.up == UpAxis::kZ) p = {p[0], -p[2], p[1]};
  };
}

// A "GC_vectors" direction of the tool's frame in the crowns' own.
std::function<void(std::span<float>)> vectorTurnerBack(const CrownFrame& frame) {
  return [turned = frame.up == UpAxis::kZ](std::span<float> v) {
    // Directions are turned but not shifted, and values that do not have three components are left
    // as they are.
    if (turned && v.size() == 3) {
      const float y = v[1];
      v[1] = -v[2];
      v[2] = y;
    }
  };
}

// False for a Y-up frame with a zero foot, where moving back would change nothing and is skipped.
bool movesTrees(const CrownFrame& frame) {
  return frame.foot[0] != 0.0 || frame.foot[1] != 0.0 || frame.up != UpAxis::kY;
}

}  // namespace

void putTreeBack(modeler::ForegroundLayer& tree, const CrownFrame& frame) {
  if (movesTrees(frame)) tree.changeFrame(pointMoverBack(frame), GC_VMAP_GCVT, vectorTurnerBack(frame));
}

void putTreeBack(modeler::GameTree& tree, const CrownFrame& frame) {
  if (movesTrees(frame)) tree.changeFrame(pointMoverBack(frame), GC_VMAP_GCVT, vectorTurnerBack(frame));
}

// Expects the crown as its file holds it, before placeCrowns, because it applies the turn itself
// and judges z by the original position.
std::vector<std::string> upAxisWarnings(const BackgroundLayer& crown, UpAxis up) {
  Extent extent;
  for (const std::array<float, 3>& p : crown.points) extent.add(turned(p, up));
  std::vector<std::string> warnings;
  if (extent.empty) return warnings;
  const std::string name = modeler::printableText(crown.source);
  const std::string other = up == UpAxis::kY ? "--up z" : "--up y";
  const std::string upright = up == UpAxis::kY ? "" : " as turned by --up z";
  const double height = extent.high[1] - extent.low[1];
  if (extent.high[1] < 0.0) {
    warnings.push_back(name + ": the crown" + upright + " lies wholly below the ground (y " + span(extent, 1) +
                       "); modelled with another axis up? try " + other);
  } else if (extent.low[1] < 0.0 && -extent.low[1] >= height / 4.0 && extent.high[2] > extent.low[2] &&
             (extent.low[2] >= 0.0 || extent.high[2] <= 0.0)) {
    warnings.push_back(name + ": the ground cuts through the crown" + upright + " (y " + span(extent, 1) +
                       ") while it lies wholly on one side of z = 0 (z " + span(extent, 2) +
                       "); modelled with another axis up? try " + other);
  }
  return warnings;
}

}  // namespace gc::cli
