/*
 * Fills a table of C function pointers through which a build reads the background layers and adds
 * points, polygons, tags and map values to the foreground layer. Each entry gets the object back
 * from the state pointer and forwards to a private member. Calls that take an identifier check its
 * index against the layer before using it, so points must be added before the polygons that name
 * them, and polygons before their tags and corner values. Names and maps go through caches first
 * and reach the layer's own lookup only on a miss.
 */
#include "modeler/mesh_edit.h"

#include <algorithm>
#include <cstdint>

#include "modeler/element_id.h"
#include "modeler/polygon_normal.h"

namespace gc::modeler {

// Progress is shown once per 1u << 15 = 32768 points, so that messages stay rare beside the work
// of adding points.
constexpr std::uint32_t kPointsPerProgress = 1u << 15;

namespace {

std::array<double, 3> widened(const std::array<float, 3>& p) {
  return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
}

// Copies the vector out even when it is zero; the answer is 1 only if some component is non-zero,
// so {0, 0, 0} tells the caller there is no direction.
int writeNormal(const std::array<double, 3>& n, double normal[3]) {
  normal[0] = n[0];
  normal[1] = n[1];
  normal[2] = n[2];
  return n[0] != 0.0 || n[1] != 0.0 || n[2] != 0.0 ? 1 : 0;
}

}  // namespace

// The table holds the address of this object, which is why the class can be neither copied nor
// moved. The lambdas capture nothing, as only such lambdas convert to plain function pointers;
// state carries the object instead.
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
  // The identifier in third place is left unnamed and has no effect: this entry always adds a new
  // polygon, like addFace but with a type of the caller's choice.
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

// Runs after the last add, so the foreground layer must still be alive here and is finished only
// once the operation is gone.
MeshEditOperation::~MeshEditOperation() { foreground_.finish(); }

int MeshEditOperation::polygonCount(int layerMode) const {
  if (layerMode != GC_LAYER_BACKGROUND) return 0;
  std::size_t count = 0;
  for (const BackgroundLayer& layer : background_) count += layer.polygons.size();
  return static_cast<int>(count);
}

// Calls scan once per polygon and stops at the first non-zero answer, which becomes the result; 0
// means that all were visited, or that there was nothing to scan.
int MeshEditOperation::polygonScan(GCPolygonScanFunc scan, void* userData, int layerMode) const {
  if (layerMode != GC_LAYER_BACKGROUND || !scan) return 0;
  std::vector<GCPointID> ids;
  for (std::size_t l = 0; l < background_.size(); ++l) {
    const BackgroundLayer& layer = background_[l];
    for (std::size_t p = 0; p < layer.polygons.size(); ++p) {
      const BackgroundPolygon& polygon = layer.polygons[p];
      // One buffer serves all polygons, so the point list in info holds good only during the
      // callback; a caller that needs it later must copy it.
      ids.clear();
      for (std::uint32_t point : polygon.points) ids.push_back(makeElementId(ElementKind::kBackgroundPoint, l, point));
      const GCPolygonInfo info{makeElementId(ElementKind::kBackgroundPolygon, l, p), polygon.type,
                               static_cast<int>(ids.size()), ids.data()};
      if (const int stop = scan(userData, &info); stop != 0) return stop;
    }
  }
  return 0;
}

// Leaves position untouched when it answers 0. Foreground points come back in the double precision
// they were added with, background points as exact widenings of their floats.
int MeshEditOperation::pointInfo(GCPointID point, double position[3]) const {
  const auto element = decodeElementId(point);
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

// Collects the corner positions in polygon order, since that order decides which way the normal
// points. An unknown identifier leaves the list empty, but normal is still written.
int MeshEditOperation::polygonNormal(GCPolygonID polygon, double normal[3]) const {
  const auto element = decodeElementId(polygon);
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
  // The test below also holds for index 0, so the first message comes with the first point, and
  // the next with index 32768.
  const std::uint32_t index = foreground_.addPoint({position[0], position[1], position[2]});
  // The module's own bar stands still while it writes its output.
  if (progress_ && index % kPointsPerProgress == 0) progress_->stage("output: " + std::to_string(index) + " points");
  return makeElementId(ElementKind::kForegroundPoint, 0, index);
}

GCPolygonID MeshEditOperation::addPolygon(GCTypeCode type, const char* surface, int pointCount,
                                          const GCPointID* points) {
  if (pointCount <= 0 || !points) return nullptr;
  const std::size_t pointTotal = foreground_.points().size();
  // The buffer is a member so that its storage is reused from one polygon to the next.
  corners_.resize(static_cast<std::size_t>(pointCount));
  for (std::size_t i = 0; i < corners_.size(); ++i) {
    const std::uint64_t index = foregroundIndex(points[i], ElementKind::kForegroundPoint);
    // Compared in 64 bits before the cast below, so a large value cannot wrap round into a valid
    // index. One bad corner refuses the whole polygon before the layer has changed.
    if (index >= pointTotal) return nullptr;
    corners_[i] = static_cast<std::uint32_t>(index);
  }
  // Interned only after the corners have passed, so a refused polygon leaves no name behind. A
  // null surface is stored as kNoName.
  const NameId name = surface ? nameId(surface) : kNoName;
  return makeElementId(ElementKind::kForegroundPolygon, 0, foreground_.addPolygon(type, name, corners_));
}

void MeshEditOperation::polygonTag(GCPolygonID polygon, GCTypeCode tagType, const char* value) {
  const std::uint64_t index = foregroundIndex(polygon, ElementKind::kForegroundPolygon);
  if (index >= foreground_.polygons().size() || !value) return;
  const auto at = static_cast<std::uint32_t>(index);
  // A surface is the polygon's SURF tag.
  if (tagType == GC_TYPE_SURF) {
    foreground_.setSurface(at, nameId(value));
  } else {
    foreground_.setTag(at, tagType, nameId(value));
  }
}

// Names use 0 as the type part of the cache key, matching the lookup in nameId; surfaces and tag
// values therefore share entries.
NameId MeshEditOperation::newlyNamedId(const char* name) {
  const NameId id = foreground_.intern(name);
  names_.remember(name, 0, id);
  return id;
}

VertexMap& MeshEditOperation::newlyNamedMap(GCTypeCode type, const char* name, int dimension) {
  VertexMap& found = foreground_.map(type, name, dimension);
  // Remembers the map's place, not its address, because adding further maps may move the array.
  // Places stay right as long as maps are neither removed nor reordered.
  maps_.remember(name, type, static_cast<std::size_t>(&found - foreground_.maps().data()));
  return found;
}

void MeshEditOperation::pointValue(GCPointID point, GCTypeCode type, const char* name, int dimension,
                                   const float* values) {
  const std::uint64_t index = foregroundIndex(point, ElementKind::kForegroundPoint);
  // A map of dimension 0 has no values, so null values are accepted for it. The checks come before
  // map(), which would otherwise create a map for a dropped value.
  if (index >= foreground_.points().size() || !name || dimension < 0 || (dimension > 0 && !values)) return;
  foreground_.setPointValue(map(type, name, dimension), static_cast<std::uint32_t>(index),
                            {values, static_cast<std::size_t>(dimension)});
}

void MeshEditOperation::cornerValue(GCPointID point, GCPolygonID polygon, GCTypeCode type, const char* name,
                                    int dimension, const float* values) {
  const std::uint64_t p = foregroundIndex(point, ElementKind::kForegroundPoint);
  const std::uint64_t q = foregroundIndex(polygon, ElementKind::kForegroundPolygon);
  if (p >= foreground_.points().size() || q >= foreground_.polygons().size() || !name || dimension < 0 ||
      (dimension > 0 && !values)) {
    return;
  }
  // A corner value needs the point to be one of the polygon's corners.
  const std::span<const std::uint32_t> corners = foreground_.pointsOf(q);
  // A linear search over the polygon's own corners; a value for a point outside them is dropped
  // before any map is created.
  if (std::find(corners.begin(), corners.end(), static_cast<std::uint32_t>(p)) == corners.end()) return;
  foreground_.addCornerValue(map(type, name, dimension), static_cast<std::uint32_t>(q), static_cast<std::uint32_t>(p),
                             {values, static_cast<std::size_t>(dimension)});
}

}  // namespace gc::modeler
