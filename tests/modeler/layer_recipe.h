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

struct MapRecipe {
  GCTypeCode type = 0;
  std::string name;
  int dimension = 0;
  std::map<std::uint32_t, std::vector<float>> points;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<float>> corners;  // (polygon, point)
};

struct LayerRecipe {
  std::vector<std::array<double, 3>> points;
  std::vector<PolygonSpec> polygons;
  std::vector<MapRecipe> maps;

  // The layer, finished, built through the store's own adders.
  ForegroundLayer build() const {
    ForegroundLayer layer;
    fill(layer);
    return layer;
  }

  // The same into layer, which is then finished.
  void fill(ForegroundLayer& layer) const {
    for (const auto& p : points) layer.addPoint(p);
    for (const PolygonSpec& polygon : polygons) {
      const std::uint32_t index = layer.addPolygon(polygon.type, polygon.surface, polygon.points);
      for (const auto& [type, value] : polygon.tags) layer.setTag(index, type, value);
    }
    for (const MapRecipe& recipe : maps) {
      VertexMap& map = layer.map(recipe.type, recipe.name, recipe.dimension);
      for (const auto& [point, values] : recipe.points) layer.setPointValue(map, point, values);
      for (const auto& [corner, values] : recipe.corners) layer.addCornerValue(map, corner.first, corner.second, values);
    }
    layer.finish();
  }
};

}  // namespace gc::testing
