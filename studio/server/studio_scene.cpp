#include "studio/server/studio_scene.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <set>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

namespace gc::cli {

namespace {

void appendFloat(std::string& out, float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

template <class Point>
void appendPoints(std::string& out, const std::vector<Point>& points, bool& first) {
  for (const Point& point : points) {
    for (const auto coordinate : point) {
      if (!first) out += ',';
      first = false;
      appendFloat(out, static_cast<float>(coordinate));
    }
  }
}

// Little-endian, as the page reads it whatever the machine.
void appendWord(std::string& out, std::uint32_t word) {
  const char bytes[4] = {static_cast<char>(word & 0xff), static_cast<char>(word >> 8 & 0xff),
                         static_cast<char>(word >> 16 & 0xff), static_cast<char>(word >> 24 & 0xff)};
  out.append(bytes, 4);
}

void appendIndices(std::string& out, const std::vector<std::size_t>& indices) {
  out += '[';
  for (std::size_t k = 0; k < indices.size(); ++k) {
    if (k) out += ',';
    out += std::to_string(indices[k]);
  }
  out += ']';
}

// The map of that name with two values a point, or null.
const modeler::VertexMap* pointUvMap(const modeler::ForegroundLayer& layer, std::string_view name) {
  for (const modeler::VertexMap& map : layer.maps()) {
    if (map.type == GC_VMAP_TXUV && map.name == name && map.dimension == 2) return &map;
  }
  return nullptr;
}

// Each point's picture coordinates for the view: the leaf's, else the bark's
// (its point value: the view has no seams), else (0, 0).
std::vector<float> pointUvs(const modeler::ForegroundLayer& layer, const modeler::VertexMap* leaf,
                            const modeler::VertexMap* bark) {
  std::vector<float> uvs(layer.points().size() * 2, 0.0f);
  for (const modeler::VertexMap* map : {bark, leaf}) {
    if (!map) continue;
    map->forEachPoint([&](std::size_t point, std::span<const float> values) {
      if (point < layer.points().size() && values.size() == 2) {
        uvs[2 * point] = values[0];
        uvs[2 * point + 1] = values[1];
      }
    });
  }
  return uvs;
}

}  // namespace

std::string treeSceneBytes(const modeler::ForegroundLayer& layer) {
  std::vector<std::uint32_t> lines;
  std::vector<std::pair<std::string, std::vector<std::uint32_t>>> surfaces;
  for (std::size_t index = 0; index < layer.polygons().size(); ++index) {
    const std::span<const std::uint32_t> p = layer.pointsOf(index);
    if (p.size() == 2) {
      lines.insert(lines.end(), {p[0], p[1]});
      continue;
    }
    if (p.size() < 3) continue;
    const std::string name = layer.surfaceOf(index) ? *layer.surfaceOf(index) : "";
    auto surface = surfaces.begin();
    while (surface != surfaces.end() && surface->first != name) ++surface;
    if (surface == surfaces.end()) surface = surfaces.insert(surfaces.end(), {name, {}});
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {
      surface->second.insert(surface->second.end(), {static_cast<std::uint32_t>(p[0]),
                                                     static_cast<std::uint32_t>(p[k]),
                                                     static_cast<std::uint32_t>(p[k + 1])});
    }
  }

  nlohmann::json header = {{"pointCount", layer.points().size()},
                           {"polygonCount", layer.polygons().size()},
                           {"lineIndices", lines.size()},
                           {"surfaces", nlohmann::json::array()}};
  for (const auto& [name, triangles] : surfaces) {
    header["surfaces"].push_back({{"name", name}, {"triangleIndices", triangles.size()}});
  }
  const modeler::VertexMap* leafUv = pointUvMap(layer, "GC_leaf_uv");
  const modeler::VertexMap* barkUv = pointUvMap(layer, "GC_bark_uv");
  if (leafUv || barkUv) header["uvs"] = true;
  std::string headerText = header.dump();
  // The arrays after the header start on a multiple of 4 bytes, where the
  // page can view them in place.
  headerText.append((4 - headerText.size() % 4) % 4, ' ');

  std::string out;
  out.reserve(4 + headerText.size() + 12 * layer.points().size() + 4 * lines.size());
  appendWord(out, static_cast<std::uint32_t>(headerText.size()));
  out += headerText;
  for (const auto& point : layer.points()) {
    for (const auto coordinate : point) appendWord(out, std::bit_cast<std::uint32_t>(static_cast<float>(coordinate)));
  }
  for (const std::uint32_t index : lines) appendWord(out, index);
  for (const auto& surface : surfaces) {
    for (const std::uint32_t index : surface.second) appendWord(out, index);
  }
  if (leafUv || barkUv) {
    for (const float value : pointUvs(layer, leafUv, barkUv)) appendWord(out, std::bit_cast<std::uint32_t>(value));
  }
  return out;
}

std::string crownSceneText(const std::vector<modeler::BackgroundLayer>& layers) {
  std::string out = "{\"points\":[";
  bool first = true;
  std::vector<std::size_t> lines;
  std::size_t base = 0;
  for (const modeler::BackgroundLayer& layer : layers) {
    appendPoints(out, layer.points, first);
    std::set<std::pair<std::size_t, std::size_t>> edges;
    for (const modeler::BackgroundPolygon& polygon : layer.polygons) {
      const std::size_t n = polygon.points.size();
      if (n < 2) continue;
      // A two-point polygon is one edge, not a closed loop.
      const std::size_t count = n == 2 ? 1 : n;
      for (std::size_t k = 0; k < count; ++k) {
        std::size_t a = polygon.points[k];
        std::size_t b = polygon.points[(k + 1) % n];
        if (a == b || a >= layer.points.size() || b >= layer.points.size()) continue;
        if (a > b) std::swap(a, b);
        if (edges.insert({a, b}).second) lines.insert(lines.end(), {base + a, base + b});
      }
    }
    base += layer.points.size();
  }
  out += "],\"lines\":";
  appendIndices(out, lines);
  out += '}';
  return out;
}

}  // namespace gc::cli
