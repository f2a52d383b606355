#include "studio/server/studio_scene.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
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

// Writes little-endian words, as the page reads them whatever the machine,
// into an answer sized beforehand.
class WordWriter {
 public:
  explicit WordWriter(char* at) : at_(at) {}
  void put(std::uint32_t word) {
    if constexpr (std::endian::native != std::endian::little) word = byteSwapped(word);
    std::memcpy(at_, &word, 4);
    at_ += 4;
  }
  void skip(std::size_t words) { at_ += 4 * words; }

 private:
  static std::uint32_t byteSwapped(std::uint32_t word) {
    return (word >> 24) | (word >> 8 & 0xff00) | (word << 8 & 0xff0000) | (word << 24);
  }
  char* at_;
};

struct SceneSurface {
  std::string name;  // "" for polygons without one
  std::size_t triangleIndexCount = 0;
};

// What the second pass does with a polygon: a surface's slot, or these.
constexpr std::uint32_t kLine = 0xffffffff;
constexpr std::uint32_t kNotDrawn = 0xfffffffe;

// The slot of each surface name, in the order the names first appear. The
// layer keeps each name once, so the name's address finds it again.
class SurfaceSlots {
 public:
  explicit SurfaceSlots(std::vector<SceneSurface>& surfaces) : surfaces_(surfaces) {}
  std::uint32_t operator()(const std::string* name) {
    for (const auto& [address, slot] : known_) {
      if (address == name) return slot;
    }
    const std::string text = name ? *name : "";
    std::uint32_t slot = 0;
    while (slot < surfaces_.size() && surfaces_[slot].name != text) ++slot;
    if (slot == surfaces_.size()) surfaces_.push_back({text, 0});
    known_.emplace_back(name, slot);
    return slot;
  }

 private:
  std::vector<SceneSurface>& surfaces_;
  std::vector<std::pair<const std::string*, std::uint32_t>> known_;
};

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
  // Two passes over the polygons: the first counts what each surface holds,
  // the second writes every array in its place in an answer sized once.
  const std::size_t polygonCount = layer.polygons().size();
  std::vector<SceneSurface> surfaces;
  std::vector<std::uint32_t> slots(polygonCount, kNotDrawn);
  std::size_t lineIndexCount = 0;
  SurfaceSlots slotOf(surfaces);
  for (std::size_t index = 0; index < polygonCount; ++index) {
    const std::size_t n = layer.pointsOf(index).size();
    if (n == 2) {
      slots[index] = kLine;
      lineIndexCount += 2;
    } else if (n >= 3) {
      const std::uint32_t slot = slotOf(layer.surfaceOf(index));
      slots[index] = slot;
      surfaces[slot].triangleIndexCount += 3 * (n - 2);
    }
  }

  nlohmann::json header = {{"pointCount", layer.points().size()},
                           {"polygonCount", polygonCount},
                           {"lineIndices", lineIndexCount},
                           {"surfaces", nlohmann::json::array()}};
  for (const SceneSurface& surface : surfaces) {
    header["surfaces"].push_back({{"name", surface.name}, {"triangleIndices", surface.triangleIndexCount}});
  }
  const modeler::VertexMap* leafUv = pointUvMap(layer, "GC_leaf_uv");
  const modeler::VertexMap* barkUv = pointUvMap(layer, "GC_bark_uv");
  if (leafUv || barkUv) header["uvs"] = true;
  std::string headerText = header.dump();
  // The arrays after the header start on a multiple of 4 bytes, where the
  // page can view them in place.
  headerText.append((4 - headerText.size() % 4) % 4, ' ');

  std::size_t wordCount = 1 + headerText.size() / 4 + 3 * layer.points().size() + lineIndexCount;
  for (const SceneSurface& surface : surfaces) wordCount += surface.triangleIndexCount;
  if (leafUv || barkUv) wordCount += 2 * layer.points().size();
  std::string out(4 * wordCount, '\0');
  WordWriter words(out.data());
  words.put(static_cast<std::uint32_t>(headerText.size()));
  std::memcpy(out.data() + 4, headerText.data(), headerText.size());
  words.skip(headerText.size() / 4);
  for (const auto& point : layer.points()) {
    for (const auto coordinate : point) words.put(std::bit_cast<std::uint32_t>(static_cast<float>(coordinate)));
  }
  // Where each array goes: the lines, then each surface's triangles.
  WordWriter lines = words;
  words.skip(lineIndexCount);
  std::vector<WordWriter> triangles;
  for (const SceneSurface& surface : surfaces) {
    triangles.push_back(words);
    words.skip(surface.triangleIndexCount);
  }
  for (std::size_t index = 0; index < polygonCount; ++index) {
    const std::uint32_t slot = slots[index];
    if (slot == kNotDrawn) continue;
    const std::span<const std::uint32_t> p = layer.pointsOf(index);
    if (slot == kLine) {
      lines.put(p[0]);
      lines.put(p[1]);
      continue;
    }
    WordWriter& fan = triangles[slot];
    for (std::size_t k = 1; k + 1 < p.size(); ++k) {
      fan.put(p[0]);
      fan.put(p[k]);
      fan.put(p[k + 1]);
    }
  }
  if (leafUv || barkUv) {
    for (const float value : pointUvs(layer, leafUv, barkUv)) words.put(std::bit_cast<std::uint32_t>(value));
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
