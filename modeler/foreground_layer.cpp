#include "modeler/foreground_layer.h"

namespace gc::modeler {

VertexMap& findOrAddVertexMap(ForegroundLayer& layer, GCTypeCode type, const std::string& name, int dimension) {
  for (VertexMap& map : layer.maps) {
    if (map.type == type && map.name == name) return map;
  }
  VertexMap& map = layer.maps.emplace_back();
  map.type = type;
  map.name = name;
  map.dimension = dimension;
  return map;
}

}  // namespace gc::modeler
