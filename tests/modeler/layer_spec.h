#pragma once

// A foreground layer written out as plain values, for the writers' tests: a
// fixture can spoil one field before the layer is made from it.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modeler/foreground_layer.h"

namespace gc::testing {

using modeler::ForegroundLayer;
using modeler::VertexMap;

struct PolygonSpec {
  GCTypeCode type = GC_TYPE_FACE;
  std::optional<std::string> surface;
  std::vector<std::uint32_t> points;
  std::map<GCTypeCode, std::string> tags;
};

struct MapSpec {
  GCTypeCode type = 0;
  std::string name;
  int dimension = 0;
  std::map<std::uint32_t, std::vector<float>> points;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<float>> corners;  // (polygon, point)
};

struct LayerSpec {
  std::vector<std::array<double, 3>> points;
  std::vector<PolygonSpec> polygons;
  std::vector<MapSpec> maps;

  // The layer, finished, built through the store's own adders.
  ForegroundLayer build() const {
    ForegroundLayer layer;
    for (const auto& p : points) layer.addPoint(p);
    for (const PolygonSpec& polygon : polygons) {
      const std::uint32_t index = layer.addPolygon(polygon.type, polygon.surface, polygon.points);
      for (const auto& [type, value] : polygon.tags) layer.setTag(index, type, value);
    }
    for (const MapSpec& spec : maps) {
      VertexMap& map = layer.map(spec.type, spec.name, spec.dimension);
      for (const auto& [point, values] : spec.points) layer.setPointValue(map, point, values);
      for (const auto& [corner, values] : spec.corners) layer.addCornerValue(map, corner.first, corner.second, values);
    }
    layer.finish();
    return layer;
  }
};

}  // namespace gc::testing
