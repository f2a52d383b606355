#include "modeler/mesh_edit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "modeler/polygon_normal.h"

namespace gc::modeler {

static_assert(sizeof(void*) == 8, "element identifiers pack kind, layer and index into a pointer");

constexpr std::uint32_t kPointsPerProgress = 1u << 15;

namespace {

// An identifier packs the element's kind (top byte), its background layer
// (next 24 bits) and its index + 1 (low 32 bits), so that none is null.
enum class ElementKind : std::uint64_t { kBackgroundPoint = 1, kBackgroundPolygon, kForegroundPoint, kForegroundPolygon };

struct Element {
  ElementKind kind;
  std::size_t layer;
  std::size_t index;
};

void* makeId(ElementKind kind, std::size_t layer, std::size_t index) {
  const std::uint64_t bits = (static_cast<std::uint64_t>(kind) << 56) | (static_cast<std::uint64_t>(layer) << 32) |
                             (static_cast<std::uint64_t>(index) + 1);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(bits));
}

std::optional<Element> decodeId(const void* id) {
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(id));
  const std::uint64_t kind = bits >> 56;
  const std::uint64_t low = bits & 0xFFFFFFFFu;
  if (kind < 1 || kind > 4 || low == 0) return std::nullopt;
  return Element{static_cast<ElementKind>(kind), static_cast<std::size_t>((bits >> 32) & 0xFFFFFFu),
                 static_cast<std::size_t>(low - 1)};
}

std::array<double, 3> widened(const std::array<float, 3>& p) {
  return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
}

int writeNormal(const std::array<double, 3>& n, double normal[3]) {
  normal[0] = n[0];
  normal[1] = n[1];
  normal[2] = n[2];
  return n[0] != 0.0 || n[1] != 0.0 || n[2] != 0.0 ? 1 : 0;
}

}  // namespace

MeshEditOperation::MeshEditOperation(const std::vector<BackgroundLayer>& background, ForegroundLayer& foreground,
                                     ProgressMonitors* progress)
    : background_(background), foreground_(foreground), progress_(progress) {
  op_.state = this;
  op_.polygonCount = [](void* s, int mode) { return self(s).polygonCount(mode); };
  op_.polygonScan = [](void* s, GCPolygonScanFunc scan, void* data, int mode) {
    return self(s).polygonScan(scan, data, mode);
  };
  op_.pointInfo = [](void* s, GCPointID point, double position[3]) { return self(s).pointInfo(point, position); };
  op_.polygonNormal = [](void* s, GCPolygonID polygon, double normal[3]) {
    return self(s).polygonNormal(polygon, normal);
  };
  op_.addPoint = [](void* s, const double position[3]) { return self(s).addPoint(position); };
  op_.addFace = [](void* s, const char* surface, int n, const GCPointID* points) {
    return self(s).addPolygon(GC_TYPE_FACE, surface, n, points);
  };
  op_.addPolygon = [](void* s, GCTypeCode type, GCPolygonID, const char* surface, int n, const GCPointID* points) {
    return self(s).addPolygon(type, surface, n, points);
  };
  op_.polygonTag = [](void* s, GCPolygonID polygon, GCTypeCode tag, const char* value) {
    self(s).polygonTag(polygon, tag, value);
  };
  op_.pointVMap = [](void* s, GCPointID point, GCTypeCode type, const char* name, int dimension,
                     const float* values) { self(s).pointValue(point, type, name, dimension, values); };
  op_.pointPolygonVMap = [](void* s, GCPointID point, GCPolygonID polygon, GCTypeCode type, const char* name,
                            int dimension, const float* values) {
    self(s).cornerValue(point, polygon, type, name, dimension, values);
  };
}

MeshEditOperation::~MeshEditOperation() { foreground_.finish(); }

int MeshEditOperation::polygonCount(int layerMode) const {
  if (layerMode != GC_LAYER_BACKGROUND) return 0;
  std::size_t count = 0;
  for (const BackgroundLayer& layer : background_) count += layer.polygons.size();
  return static_cast<int>(count);
}

int MeshEditOperation::polygonScan(GCPolygonScanFunc scan, void* userData, int layerMode) const {
  if (layerMode != GC_LAYER_BACKGROUND || !scan) return 0;
  std::vector<GCPointID> ids;
  for (std::size_t l = 0; l < background_.size(); ++l) {
    const BackgroundLayer& layer = background_[l];
    for (std::size_t p = 0; p < layer.polygons.size(); ++p) {
      const BackgroundPolygon& polygon = layer.polygons[p];
      ids.clear();
      for (std::uint32_t point : polygon.points) ids.push_back(makeId(ElementKind::kBackgroundPoint, l, point));
      const GCPolygonInfo info{makeId(ElementKind::kBackgroundPolygon, l, p), polygon.type,
                               static_cast<int>(ids.size()), ids.data()};
      if (const int stop = scan(userData, &info); stop != 0) return stop;
    }
  }
  return 0;
}

int MeshEditOperation::pointInfo(GCPointID point, double position[3]) const {
  const auto element = decodeId(point);
  if (!element || !position) return 0;
  std::array<double, 3> p{};
  if (element->kind == ElementKind::kBackgroundPoint && element->layer < background_.size() &&
      element->index < background_[element->layer].points.size()) {
    p = widened(background_[element->layer].points[element->index]);
  } else if (element->kind == ElementKind::kForegroundPoint && element->index < foreground_.points().size()) {
    p = foreground_.points()[element->index];
  } else {
    return 0;
  }
  position[0] = p[0];
  position[1] = p[1];
  position[2] = p[2];
  return 1;
}

int MeshEditOperation::polygonNormal(GCPolygonID polygon, double normal[3]) const {
  const auto element = decodeId(polygon);
  if (!normal) return 0;
  std::vector<std::array<double, 3>> vertices;
  if (element && element->kind == ElementKind::kBackgroundPolygon && element->layer < background_.size() &&
      element->index < background_[element->layer].polygons.size()) {
    const BackgroundLayer& layer = background_[element->layer];
    for (std::uint32_t point : layer.polygons[element->index].points) vertices.push_back(widened(layer.points[point]));
  } else if (element && element->kind == ElementKind::kForegroundPolygon &&
             element->index < foreground_.polygons().size()) {
    for (std::uint32_t point : foreground_.pointsOf(element->index)) vertices.push_back(foreground_.points()[point]);
  }
  return writeNormal(newellNormal(vertices), normal);
}

GCPointID MeshEditOperation::addPoint(const double position[3]) {
  if (!position) return nullptr;
  const std::uint32_t index = foreground_.addPoint({position[0], position[1], position[2]});
  // The module's own bar stands still while it writes its output.
  if (progress_ && index % kPointsPerProgress == 0) progress_->stage("output: " + std::to_string(index) + " points");
  return makeId(ElementKind::kForegroundPoint, 0, index);
}

GCPolygonID MeshEditOperation::addPolygon(GCTypeCode type, const char* surface, int pointCount,
                                          const GCPointID* points) {
  if (pointCount <= 0 || !points) return nullptr;
  corners_.clear();
  for (int i = 0; i < pointCount; ++i) {
    const auto element = decodeId(points[i]);
    if (!element || element->kind != ElementKind::kForegroundPoint || element->index >= foreground_.points().size()) {
      return nullptr;
    }
    corners_.push_back(static_cast<std::uint32_t>(element->index));
  }
  const std::optional<std::string_view> name = surface ? std::optional<std::string_view>(surface) : std::nullopt;
  return makeId(ElementKind::kForegroundPolygon, 0, foreground_.addPolygon(type, name, corners_));
}

void MeshEditOperation::polygonTag(GCPolygonID polygon, GCTypeCode tagType, const char* value) {
  const auto element = decodeId(polygon);
  if (!element || element->kind != ElementKind::kForegroundPolygon ||
      element->index >= foreground_.polygons().size() || !value) {
    return;
  }
  const auto index = static_cast<std::uint32_t>(element->index);
  // A surface is the polygon's SURF tag.
  if (tagType == GC_TYPE_SURF) {
    foreground_.setSurface(index, value);
  } else {
    foreground_.setTag(index, tagType, value);
  }
}

VertexMap& MeshEditOperation::map(GCTypeCode type, const char* name, int dimension) {
  const auto address = reinterpret_cast<std::uintptr_t>(name);
  NamedMap& named = namedMaps_[(address ^ (address >> 7) ^ type) % namedMaps_.size()];
  // The text is compared too: the tool may pass another name at an address.
  if (named.name == name && named.type == type) {
    VertexMap& known = foreground_.mapAt(named.index);
    if (std::strcmp(known.name.c_str(), name) == 0) return known;
  }
  VertexMap& found = foreground_.map(type, name, dimension);
  named = {name, type, static_cast<std::size_t>(&found - foreground_.maps().data())};
  return found;
}

void MeshEditOperation::pointValue(GCPointID point, GCTypeCode type, const char* name, int dimension,
                                   const float* values) {
  const auto element = decodeId(point);
  if (!element || element->kind != ElementKind::kForegroundPoint || element->index >= foreground_.points().size() ||
      !name || dimension < 0 || (dimension > 0 && !values)) {
    return;
  }
  foreground_.setPointValue(map(type, name, dimension), static_cast<std::uint32_t>(element->index),
                            {values, static_cast<std::size_t>(dimension)});
}

void MeshEditOperation::cornerValue(GCPointID point, GCPolygonID polygon, GCTypeCode type, const char* name,
                                    int dimension, const float* values) {
  const auto p = decodeId(point);
  const auto q = decodeId(polygon);
  if (!p || p->kind != ElementKind::kForegroundPoint || p->index >= foreground_.points().size() || !q ||
      q->kind != ElementKind::kForegroundPolygon || q->index >= foreground_.polygons().size() || !name ||
      dimension < 0 || (dimension > 0 && !values)) {
    return;
  }
  // A corner value needs the point to be one of the polygon's corners.
  const std::span<const std::uint32_t> corners = foreground_.pointsOf(q->index);
  if (std::find(corners.begin(), corners.end(), static_cast<std::uint32_t>(p->index)) == corners.end()) return;
  foreground_.addCornerValue(map(type, name, dimension), static_cast<std::uint32_t>(q->index),
                             static_cast<std::uint32_t>(p->index), {values, static_cast<std::size_t>(dimension)});
}

}  // namespace gc::modeler
