#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::modeler {

// One polygon the tool added: type, surface (or none), points as indices into
// the layer's point list, and its tags by tag type.
struct ForegroundPolygon {
  GCTypeCode type = GC_TYPE_FACE;
  std::optional<std::string> surface;
  std::vector<int> points;
  std::map<GCTypeCode, std::string> tags;
};

// VertexMap: the values of one map (type and name), per point and per polygon
// corner. Entries are kept by ascending index and hold the last value written.
struct VertexMap {
  GCTypeCode type = 0;
  std::string name;
  int dimension = 0;                                         // of the first value written
  std::map<int, std::vector<float>> points;                  // point index → value
  std::map<std::pair<int, int>, std::vector<float>> corners;  // (polygon, point) → value
};

// ForegroundLayer: everything the tool added, in creation order.
struct ForegroundLayer {
  std::vector<std::array<double, 3>> points;
  std::vector<ForegroundPolygon> polygons;
  std::vector<VertexMap> maps;  // in the order of their first value
};

// The map of that type and name, created (empty, with that dimension) when
// the layer has none yet.
VertexMap& findOrAddVertexMap(ForegroundLayer& layer, GCTypeCode type, const std::string& name, int dimension);

}  // namespace gc::modeler
