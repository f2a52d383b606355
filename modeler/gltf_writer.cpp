#include "modeler/gltf_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "modeler/atomic_file.h"
#include "modeler/modeler_error.h"
#include "modeler/surface_colours.h"

#include <tiny_gltf.h>

#include "grovecraft_version.h"
namespace gc::modeler {

namespace {

using Uv = std::array<float, 2>;
using Normal = std::array<double, 3>;

constexpr const char* kBranchMap = "GC_branch";

enum class Kind { kPoints, kLines, kTriangles };

constexpr std::uint32_t kNoVertex = 0xFFFFFFFFu;

// One primitive: its vertices, each a layer point with the texture value
// it has there, in the order they were made. A point's vertices form a chain
// from its first. Normals and indices are not kept: they are worked out again
// from the polygons while the primitive is written (writePrimitiveData).
struct Primitive {
  NameId surface = kNoName;
  Kind kind = Kind::kTriangles;
  LayerArray<std::uint32_t> vertexPoints;
  LayerArray<Uv> vertexUvs;
  LayerArray<std::uint32_t> firstVertex;  // by layer point
  LayerArray<std::uint32_t> nextVertex;   // by vertex: the point's next
  std::size_t indexCount = 0;

  // The point's vertex of that value, made when it has none.
  std::uint32_t vertex(std::uint32_t point, const Uv& uv) {
    if (point >= firstVertex.size()) firstVertex.resize(std::size_t{point} + 1, kNoVertex);
    std::uint32_t* link = &firstVertex[point];
    while (*link != kNoVertex) {
      if (sameUv(vertexUvs[*link], uv)) return *link;
      link = &nextVertex[*link];
    }
    const auto v = static_cast<std::uint32_t>(vertexPoints.size());
    *link = v;
    vertexPoints.push_back(point);
    vertexUvs.push_back(uv);
    nextVertex.push_back(kNoVertex);
    return v;
  }

  // The vertex vertex() made for the point and value.
  std::uint32_t existingVertex(std::uint32_t point, const Uv& uv) const {
    std::uint32_t v = firstVertex[point];
    while (!sameUv(vertexUvs[v], uv)) v = nextVertex[v];
    return v;
  }

  // Whether the point has but one vertex here: then its value need not be
  // looked up to find it.
  bool singleVertex(std::uint32_t point) const { return nextVertex[firstVertex[point]] == kNoVertex; }

  static bool sameUv(const Uv& a, const Uv& b) {
    return std::bit_cast<std::uint32_t>(a[0]) == std::bit_cast<std::uint32_t>(b[0]) &&
           std::bit_cast<std::uint32_t>(a[1]) == std::bit_cast<std::uint32_t>(b[1]);
  }
};

Kind kindOf(std::size_t pointCount) {
  if (pointCount == 1) return Kind::kPoints;
  if (pointCount == 2) return Kind::kLines;
  return Kind::kTriangles;
}

const VertexMap* findMap(const ForegroundLayer& layer, GCTypeCode type, std::string_view name) {
  for (const VertexMap& map : layer.maps()) {
    if (map.type == type && map.name == name) return &map;
  }
  return nullptr;
}

const VertexMap* branchMap(const ForegroundLayer& layer) { return findMap(layer, GC_VMAP_TXUV, kBranchMap); }

// The tree's point maps carried as application-specific vertex attributes
// (glTF names them with a leading underscore), in this order.
struct MapAttribute {
  GCTypeCode mapType;
  const char* mapName;
  const char* attribute;
  int components;
};
constexpr MapAttribute kMapAttributes[] = {
    {GC_VMAP_WGHT, "GC_range", "_GC_RANGE", 1},
    {GC_VMAP_WGHT, "GC_thick", "_GC_THICK", 1},
    {GC_VMAP_GCVT, "GC_vectors", "_GC_VECTORS", 3},
    {GC_VMAP_GCLD, "GC_density", "_GC_DENSITY", 2},
};

// A map of the layer that goes out as a vertex attribute.
struct CarriedMap {
  const MapAttribute* attribute;
  const VertexMap* map;
};

std::vector<CarriedMap> carriedMaps(const ForegroundLayer& layer) {
  std::vector<CarriedMap> carried;
  for (const MapAttribute& attribute : kMapAttributes) {
    if (const VertexMap* map = findMap(layer, attribute.mapType, attribute.mapName)) carried.push_back({&attribute, map});
  }
  return carried;
}

int accessorType(int components) {
  return components == 3 ? TINYGLTF_TYPE_VEC3 : components == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_SCALAR;
}

// The corner values of one polygon after another, in ascending order: a
// cursor over the map's sorted corners.
class CornerCursor {
 public:
  explicit CornerCursor(const VertexMap* map) : map_(map) {}

  // The polygon's own value of the point, else the point's, else (0, 0).
  Uv uvOf(std::uint32_t polygon, std::uint32_t point) {
    if (map_ == nullptr) return {0.0f, 0.0f};
    const auto& corners = map_->corners();
    while (next_ < corners.size() && corners[next_].polygon < polygon) ++next_;
    std::span<const float> values;
    bool found = false;
    for (std::size_t c = next_; c < corners.size() && corners[c].polygon == polygon; ++c) {
      if (corners[c].point == point) {
        values = map_->values(corners[c]);
        found = true;
        break;
      }
    }
    if (!found) {
      if (!map_->hasPoint(point)) return {0.0f, 0.0f};
      values = map_->point(point);
    }
    return {values.size() > 0 ? values[0] : 0.0f, values.size() > 1 ? values[1] : 0.0f};
  }

 private:
  const VertexMap* map_;
  std::size_t next_ = 0;
};

Normal newellNormal(const ForegroundLayer& layer, std::span<const std::uint32_t> points) {
  Normal n{0.0, 0.0, 0.0};
  const std::size_t count = points.size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& a = layer.points()[points[i]];
    const auto& b = layer.points()[points[(i + 1) % count]];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return n;
}

std::array<float, 3> unitNormal(const Normal& sum) {
  const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
  if (!(length > 0.0) || !std::isfinite(length)) return {0.0f, 1.0f, 0.0f};
  return {static_cast<float>(sum[0] / length), static_cast<float>(sum[1] / length),
          static_cast<float>(sum[2] / length)};
}

void checkPoints(const ForegroundLayer& layer, std::size_t polygon) {
  for (std::uint32_t point : layer.pointsOf(polygon)) {
    if (point >= layer.points().size()) {
      throw ModelerError("polygon " + std::to_string(polygon) + " names point " + std::to_string(point) +
                         ", which the layer lacks");
    }
  }
}

// The primitive of that kind and surface in the list, or null.
Primitive* findPrimitive(std::vector<Primitive>& list, Kind kind, NameId surface) {
  for (Primitive& candidate : list) {
    if (candidate.kind == kind && candidate.surface == surface) return &candidate;
  }
  return nullptr;
}

// The layer's polygons as primitives, in the order their groups first appear.
std::vector<Primitive> primitives(const ForegroundLayer& layer) {
  CornerCursor uvs(branchMap(layer));
  std::vector<Primitive> list;
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) {
    const PolygonRecord& polygon = layer.polygons()[p];
    const std::span<const std::uint32_t> points = layer.pointsOf(polygon);
    if (points.empty()) continue;
    checkPoints(layer, p);
    const Kind kind = kindOf(points.size());
    Primitive* primitive = findPrimitive(list, kind, polygon.surface);
    if (primitive == nullptr) {
      primitive = &list.emplace_back();
      primitive->surface = polygon.surface;
      primitive->kind = kind;
    }
    const auto polygonIndex = static_cast<std::uint32_t>(p);
    for (std::uint32_t point : points) {
      primitive->vertex(point, kind == Kind::kTriangles ? uvs.uvOf(polygonIndex, point) : Uv{0.0f, 0.0f});
    }
    primitive->indexCount += kind == Kind::kTriangles ? (points.size() - 2) * 3 : points.size();
  }
  return list;
}

// Calls visit(index, points) for each polygon of the primitive, in order.
template <class Visit>
void forEachPolygonOf(const ForegroundLayer& layer, const Primitive& primitive, Visit&& visit) {
  const auto& polygons = layer.polygons();
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    const PolygonRecord& polygon = polygons[p];
    if (polygon.pointCount == 0 || polygon.surface != primitive.surface || kindOf(polygon.pointCount) != primitive.kind) {
      continue;
    }
    visit(static_cast<std::uint32_t>(p), layer.pointsOf(polygon));
  }
}

// The surface's colour (surface_colours.h), in the linear values glTF takes.
std::vector<double> baseColour(const std::optional<std::string>& surface) {
  const std::array<double, 3> colour = linearSurfaceColour(surface.value_or(""));
  return {colour[0], colour[1], colour[2], 1.0};
}

// Builds the model's views, accessors, materials and mesh. The buffer's bytes
// are not kept: the views are laid out here, and the bytes are written
// straight to the file afterwards, in the same order (writePrimitiveData).
class ModelBuilder {
 public:
  explicit ModelBuilder(tinygltf::Model& model) : model_(model) { model_.buffers.emplace_back(); }

  void add(const ForegroundLayer& layer, const Primitive& source, bool withUvs, const std::vector<CarriedMap>& maps) {
    tinygltf::Primitive primitive;
    primitive.material = material(source.surface == kNoName ? std::nullopt
                                                            : std::optional<std::string>(layer.name(source.surface)));
    primitive.mode = source.kind == Kind::kPoints  ? TINYGLTF_MODE_POINTS
                     : source.kind == Kind::kLines ? TINYGLTF_MODE_LINE
                                                   : TINYGLTF_MODE_TRIANGLES;

    std::vector<double> low(3, std::numeric_limits<double>::infinity());
    std::vector<double> high(3, -std::numeric_limits<double>::infinity());
    for (std::uint32_t point : source.vertexPoints) {
      for (std::size_t k = 0; k < 3; ++k) {
        const float value = static_cast<float>(layer.points()[point][k]);
        low[k] = std::min(low[k], static_cast<double>(value));
        high[k] = std::max(high[k], static_cast<double>(value));
      }
    }
    const std::size_t vertices = source.vertexPoints.size();
    primitive.attributes["POSITION"] = accessor(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                                TINYGLTF_TARGET_ARRAY_BUFFER, std::move(low), std::move(high));
    if (source.kind == Kind::kTriangles) {
      primitive.attributes["NORMAL"] =
          accessor(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
      if (withUvs) {
        primitive.attributes["TEXCOORD_0"] =
            accessor(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
      }
    }
    for (const CarriedMap& carried : maps) {
      primitive.attributes[carried.attribute->attribute] =
          accessor(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, accessorType(carried.attribute->components),
                   TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    primitive.indices = accessor(source.indexCount, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                 TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    mesh_.primitives.push_back(std::move(primitive));
  }

  // The bytes the views lay out.
  std::size_t bufferLength() const { return bufferLength_; }

  void finish() {
    tinygltf::Node node;
    node.name = "Grovecraft tree";
    if (!mesh_.primitives.empty()) {
      mesh_.name = "Grovecraft tree";
      model_.meshes.push_back(std::move(mesh_));
      node.mesh = 0;
    }
    model_.nodes.push_back(std::move(node));
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model_.scenes.push_back(std::move(scene));
    model_.defaultScene = 0;
  }

 private:
  // The next view of the buffer, of count values of type, and its accessor;
  // every component is 4 bytes wide, so every view starts 4-byte aligned.
  int accessor(std::size_t count, int componentType, int type, int target, std::vector<double> low = {},
               std::vector<double> high = {}) {
    const std::size_t width = type == TINYGLTF_TYPE_VEC3 ? 3 : type == TINYGLTF_TYPE_VEC2 ? 2 : 1;
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = bufferLength_;
    view.byteLength = count * width * 4;
    view.target = target;
    bufferLength_ += view.byteLength;
    model_.bufferViews.push_back(view);

    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model_.bufferViews.size() - 1);
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    accessor.minValues = std::move(low);
    accessor.maxValues = std::move(high);
    model_.accessors.push_back(std::move(accessor));
    return static_cast<int>(model_.accessors.size() - 1);
  }

  int material(const std::optional<std::string>& surface) {
    const std::string name = surface.value_or("Default");
    if (const auto known = materials_.find(name); known != materials_.end()) return known->second;
    tinygltf::Material material;
    material.name = name;
    material.pbrMetallicRoughness.baseColorFactor = baseColour(surface);
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 0.9;
    model_.materials.push_back(std::move(material));
    const int index = static_cast<int>(model_.materials.size() - 1);
    materials_.emplace(name, index);
    return index;
  }

  tinygltf::Model& model_;
  tinygltf::Mesh mesh_;
  std::unordered_map<std::string, int> materials_;
  std::size_t bufferLength_ = 0;
};

void putWord(OutputBuffer& out, std::uint32_t word) {
  const char bytes[4] = {static_cast<char>(word), static_cast<char>(word >> 8), static_cast<char>(word >> 16),
                         static_cast<char>(word >> 24)};
  out.put(std::string_view(bytes, 4));
}

// Collects 4-byte values and hands them to the buffer a block at a time, a
// block as large as the buffer's own, so that it goes to a file as it is.
class WordBlock {
 public:
  explicit WordBlock(OutputBuffer& out) : out_(out), words_(kWords) {}
  WordBlock(const WordBlock&) = delete;
  WordBlock& operator=(const WordBlock&) = delete;
  ~WordBlock() { flush(); }

  template <typename T>
  void put(std::span<const T> values) {
    static_assert(sizeof(T) == 4);
    if (used_ + values.size() > kWords) flush();
    // A few values at a time: copied one by one, not through a call.
    for (const T& value : values) std::memcpy(&words_[used_++], &value, 4);
  }
  template <typename T>
  void put(T value) {
    put(std::span<const T>(&value, 1));
  }
  void flush() {
    out_.put(std::string_view(reinterpret_cast<const char*>(words_.data()), used_ * 4));
    used_ = 0;
  }

 private:
  static constexpr std::size_t kWords = std::size_t{1} << 18;

  OutputBuffer& out_;
  std::vector<std::uint32_t> words_;
  std::size_t used_ = 0;
};

// The primitive's unit normals, a run of vertices at a time: for each, its
// point's sum of the Newell normals of the primitive's faces that use it, in
// their order ((0, 1, 0) where they cancel). The faces are visited again for
// every run, so that the sums of a large tree never take much memory.
void writeNormals(WordBlock& out, const ForegroundLayer& layer, const Primitive& primitive) {
  constexpr std::size_t kRun = std::size_t{1} << 19;
  const std::size_t vertices = primitive.vertexPoints.size();
  LayerArray<Normal> sums;
  for (std::size_t first = 0; first < vertices; first += kRun) {
    const std::size_t count = std::min(kRun, vertices - first);
    // Calls add(at) for each of the point's vertices in the run; a
    // point's vertices ascend.
    const auto forEachInRun = [&](std::uint32_t point, auto&& add) {
      for (std::uint32_t v = primitive.firstVertex[point]; v != kNoVertex && v < first + count;
           v = primitive.nextVertex[v]) {
        if (v >= first) add(v - first);
      }
    };
    sums.clear();
    sums.resize(count, Normal{0.0, 0.0, 0.0});
    forEachPolygonOf(layer, primitive, [&](std::uint32_t, std::span<const std::uint32_t> points) {
      bool inRun = false;
      for (std::uint32_t point : points) forEachInRun(point, [&](std::size_t) { inRun = true; });
      if (!inRun) return;
      const Normal normal = newellNormal(layer, points);
      for (std::uint32_t point : points) {
        forEachInRun(point, [&](std::size_t at) {
          for (std::size_t k = 0; k < 3; ++k) sums[at][k] += normal[k];
        });
      }
    });
    for (std::size_t at = 0; at < count; ++at) out.put<float>(unitNormal(sums[at]));
  }
}

// The primitive's indices: its faces as triangles, fans from their first
// point, lines and points as they are.
void writeIndices(WordBlock& out, const ForegroundLayer& layer, const Primitive& primitive) {
  CornerCursor uvs(primitive.kind == Kind::kTriangles ? branchMap(layer) : nullptr);
  std::vector<std::uint32_t> corners;
  forEachPolygonOf(layer, primitive, [&](std::uint32_t polygon, std::span<const std::uint32_t> points) {
    corners.clear();
    for (std::uint32_t point : points) {
      corners.push_back(primitive.singleVertex(point) ? primitive.firstVertex[point]
                                                      : primitive.existingVertex(point, uvs.uvOf(polygon, point)));
    }
    if (primitive.kind != Kind::kTriangles) return out.put<std::uint32_t>(corners);
    for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
      out.put<std::uint32_t>(std::array{corners[0], corners[k], corners[k + 1]});
    }
  });
}

// The bytes of one primitive's views, in the order ModelBuilder::add laid
// them out.
void writePrimitiveData(OutputBuffer& buffer, const ForegroundLayer& layer, const Primitive& source, bool withUvs,
                        const std::vector<CarriedMap>& maps) {
  WordBlock out(buffer);
  for (std::uint32_t point : source.vertexPoints) {
    const auto& p = layer.points()[point];
    out.put<float>(std::array{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
  }
  if (source.kind == Kind::kTriangles) {
    writeNormals(out, layer, source);
    if (withUvs) {
      for (const Uv& uv : source.vertexUvs) out.put<float>(std::array{uv[0], 1.0f - uv[1]});
    }
  }
  // The point's values, extra ones dropped and missing ones 0; a point
  // without a value is all 0.
  std::array<float, 3> values{};
  for (const CarriedMap& carried : maps) {
    const auto components = static_cast<std::size_t>(carried.attribute->components);
    for (std::uint32_t point : source.vertexPoints) {
      values.fill(0.0f);
      if (carried.map->hasPoint(point)) {
        const std::span<const float> given = carried.map->point(point);
        std::copy_n(given.begin(), std::min(given.size(), components), values.begin());
      }
      out.put<float>(std::span<const float>(values.data(), components));
    }
  }
  writeIndices(out, layer, source);
}

// tinygltf's JSON of the model, whose buffer it saw empty, with the buffer's
// real length put in.
std::string modelJson(const tinygltf::Model& model, std::size_t bufferLength) {
  std::ostringstream composed;
  tinygltf::TinyGLTF writer;
  if (!writer.WriteGltfSceneToStream(&model, composed, false, true)) {
    throw ModelerError("the glTF binary file could not be composed");
  }
  const std::string glb = std::move(composed).str();
  std::uint32_t length = 0;
  std::memcpy(&length, glb.data() + 12, 4);
  std::string json = glb.substr(20, length);
  while (!json.empty() && json.back() == ' ') json.pop_back();  // the chunk's padding
  if (bufferLength == 0) return json;
  const std::string empty = "\"buffers\":[{\"byteLength\":0}]";
  const std::size_t at = json.find(empty);
  if (at == std::string::npos) throw ModelerError("the glTF binary file could not be composed");
  return json.replace(at, empty.size(), "\"buffers\":[{\"byteLength\":" + std::to_string(bufferLength) + "}]");
}

}  // namespace

void writeGlb(OutputBuffer& out, const ForegroundLayer& layer) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Grovecraft " GROVECRAFT_VERSION;
  ModelBuilder builder(model);
  const bool withUvs = branchMap(layer) != nullptr;
  const std::vector<CarriedMap> maps = carriedMaps(layer);
  const std::vector<Primitive> list = primitives(layer);
  for (const Primitive& primitive : list) builder.add(layer, primitive, withUvs, maps);
  builder.finish();
  const std::size_t bufferLength = builder.bufferLength();
  if (bufferLength == 0) model.buffers.clear();

  // The container's lengths are 32-bit: leave room for the header and JSON.
  constexpr std::size_t kLargestBuffer = std::size_t{0xFFFFFFFFu} - (std::size_t{1} << 26);
  if (bufferLength > kLargestBuffer) throw ModelerError("the tree is too large for a glTF binary file (4 GiB at most)");

  // The binary container: header, the JSON chunk padded with spaces, the
  // binary chunk (4-byte values: never padded).
  std::string json = modelJson(model, bufferLength);
  json.append((4 - json.size() % 4) % 4, ' ');
  out.put("glTF");
  putWord(out, 2);
  putWord(out, static_cast<std::uint32_t>(12 + 8 + json.size() + (bufferLength ? 8 + bufferLength : 0)));
  putWord(out, static_cast<std::uint32_t>(json.size()));
  putWord(out, 0x4E4F534Au);  // JSON
  out.put(json);
  if (bufferLength == 0) return;
  putWord(out, static_cast<std::uint32_t>(bufferLength));
  putWord(out, 0x004E4942u);  // BIN
  for (const Primitive& primitive : list) writePrimitiveData(out, layer, primitive, withUvs, maps);
}

std::string glbBytes(const ForegroundLayer& layer) {
  OutputBuffer out;
  writeGlb(out, layer);
  return out.take();
}

void writeGlb(const std::filesystem::path& path, const ForegroundLayer& layer) {
  AtomicFile file(path);
  OutputBuffer out(file);
  try {
    writeGlb(out, layer);
  } catch (const FileError&) {
    throw;
  } catch (const ModelerError& e) {
    throw ModelerError(path.string() + ": " + e.what());
  }
  out.flush();
  file.commit();
}

}  // namespace gc::modeler
