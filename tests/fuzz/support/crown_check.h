#pragma once

// Checks what a crown reader accepted: every polygon names points the layer
// has, and every point is finite (readers must refuse NaN and infinities).

#include <cmath>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "modeler/background_layer.h"

namespace gc::fuzz {

inline void checkCrown(const modeler::BackgroundLayer& layer) {
  for (const auto& p : layer.points) {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
      fault(layer.source + ": the reader accepted a point that is not finite");
    }
  }
  for (const modeler::BackgroundPolygon& polygon : layer.polygons) {
    for (std::uint32_t point : polygon.points) {
      if (point >= layer.points.size()) fault(layer.source + ": a polygon names a point the layer does not have");
    }
  }
}

}  // namespace gc::fuzz
