#include "modeler/layer_dump.h"

#include <cstdio>

#include "modeler/json_text.h"

namespace gc::modeler {

namespace {

using Json = nlohmann::ordered_json;

Json mapValue(const std::vector<float>& values) {
  Json value = Json::array();
  for (float v : values) value.push_back(static_cast<double>(v));
  return value;
}

}  // namespace

std::string typeCodeText(GCTypeCode code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFFu);
    if (c < 0x20 || c > 0x7E) {
      char hex[11];
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
      return hex;
    }
    text += c;
  }
  return text;
}

std::string layerDumpText(const ForegroundLayer& layer) {
  Json dump = Json::object();
  Json& points = dump["points"] = Json::array();
  for (const auto& p : layer.points) points.push_back(Json::array({p[0], p[1], p[2]}));

  Json& polygons = dump["polygons"] = Json::array();
  for (const ForegroundPolygon& polygon : layer.polygons) {
    Json entry = Json::object();
    entry["type"] = typeCodeText(polygon.type);
    entry["surface"] = polygon.surface ? Json(*polygon.surface) : Json(nullptr);
    entry["points"] = polygon.points;
    Json& tags = entry["tags"] = Json::object();
    for (const auto& [type, value] : polygon.tags) tags[typeCodeText(type)] = value;
    polygons.push_back(std::move(entry));
  }

  Json& maps = dump["vmaps"] = Json::array();
  for (const VertexMap& map : layer.maps) {
    Json entry = Json::object();
    entry["type"] = typeCodeText(map.type);
    entry["name"] = map.name;
    entry["dimension"] = map.dimension;
    Json& pointValues = entry["points"] = Json::array();
    for (const auto& [point, values] : map.points) pointValues.push_back(Json::array({point, mapValue(values)}));
    Json& cornerValues = entry["corners"] = Json::array();
    for (const auto& [corner, values] : map.corners) {
      cornerValues.push_back(Json::array({corner.first, corner.second, mapValue(values)}));
    }
    maps.push_back(std::move(entry));
  }
  return jsonText(dump) + "\n";
}

}  // namespace gc::modeler
