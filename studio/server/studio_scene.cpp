#include "studio/server/studio_scene.h"

#include <charconv>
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

void appendIndices(std::string& out, const std::vector<std::size_t>& indices) {
  out += '[';
  for (std::size_t k = 0; k < indices.size(); ++k) {
    if (k) out += ',';
    out += std::to_string(indices[k]);
  }
  out += ']';
}

}  // namespace

std::string treeSceneText(const modeler::ForegroundLayer& layer) {
  std::vector<std::size_t> lines;
  std::vector<std::pair<std::string, std::vector<std::size_t>>> surfaces;
  for (std::size_t index = 0; index < layer.polygons().size(); ++index) {
    const std::span<const std::uint32_t> p = layer.pointsOf(index);
    if (p.size() == 2) {
      lines.insert(lines.end(), {static_cast<std::size_t>(p[0]), static_cast<std::size_t>(p[1])});
      continue;
    }
    if (p.size() < 3) continue;
    const std::string name = layer.surfaceOf(index) ? *layer.surfaceOf(index) : "";
    auto surface = surfaces.begin();
    while (surface != surfaces.end() && surface->first != name) ++surface;
    if (surface == surfaces.end()) surface = surfaces.insert(surfaces.end(), {name, {}});
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {
      surface->second.insert(surface->second.end(), {static_cast<std::size_t>(p[0]), static_cast<std::size_t>(p[k]),
                                                     static_cast<std::size_t>(p[k + 1])});
    }
  }

  std::string out = "{\"pointCount\":" + std::to_string(layer.points().size()) +
                    ",\"polygonCount\":" + std::to_string(layer.polygons().size()) + ",\"points\":[";
  bool first = true;
  appendPoints(out, layer.points(), first);
  out += "],\"lines\":";
  appendIndices(out, lines);
  out += ",\"surfaces\":[";
  for (std::size_t s = 0; s < surfaces.size(); ++s) {
    if (s) out += ',';
    out += "{\"name\":" + nlohmann::json(surfaces[s].first).dump() + ",\"triangles\":";
    appendIndices(out, surfaces[s].second);
    out += '}';
  }
  out += "]}";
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
