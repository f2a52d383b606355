#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::modeler {

// One polygon of a background layer: its type code and its points, as indices
// into the layer's point list, in the polygon's vertex order.
struct BackgroundPolygon {
  GCTypeCode type = GC_TYPE_FACE;
  std::vector<std::uint32_t> points;
};

// BackgroundLayer: one crown file as the modeller holds it.
//
// Positions are 32-bit floats, as a modeller's layers store them; polygons
// keep the file's order.
struct BackgroundLayer {
  std::string source;  // the file the layer was read from
  std::vector<std::array<float, 3>> points;
  std::vector<BackgroundPolygon> polygons;
};

}  // namespace gc::modeler
