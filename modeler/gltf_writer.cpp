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
constexpr const char* kLeafSurfaceName = "GC_leaf";
constexpr const char* kLeafMap = "GC_leaf_uv";
constexpr const char* kBarkMap = "GC_bark_uv";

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
  LayerArray<Uv> vertexBarkUvs;  // by vertex, when the primitive has bark
  bool leaves = false;           // on "GC_leaf": its texture values come from "GC_leaf_uv"
  LayerArray<std::uint32_t> firstVertex;  // by layer point
  LayerArray<std::uint32_t> nextVertex;   // by vertex: the point's next
  std::size_t indexCount = 0;

  // The point's vertex of that value, made when it has none.
  std::uint32_t vertex(std::uint32_t point, const Uv& uv, const Uv* barkUv = nullptr) {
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
    if (barkUv) vertexBarkUvs.push_back(*barkUv);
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

const VertexMap* textureMap(const ForegroundLayer& layer, std::string_view name) {
  return findMap(layer, GC_VMAP_TXUV, name);
}

const VertexMap* branchMap(const ForegroundLayer& layer) { return textureMap(layer, kBranchMap); }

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
  CornerCursor leafUvs(textureMap(layer, kLeafMap));
  const VertexMap* barkMap = textureMap(layer, kBarkMap);
  CornerCursor barkUvs(barkMap);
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
      primitive->leaves = polygon.surface != kNoName && layer.name(polygon.surface) == kLeafSurfaceName;
    }
    const auto polygonIndex = static_cast<std::uint32_t>(p);
    const bool bark = barkMap != nullptr && kind == Kind::kTriangles && !primitive->leaves;
    for (std::uint32_t point : points) {
      const Uv uv = kind != Kind::kTriangles ? Uv{0.0f, 0.0f}
                    : primitive->leaves      ? leafUvs.uvOf(polygonIndex, point)
                                             : uvs.uvOf(polygonIndex, point);
      const Uv barkUv = bark ? barkUvs.uvOf(polygonIndex, point) : Uv{0.0f, 0.0f};
      primitive->vertex(point, uv, bark ? &barkUv : nullptr);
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
  ModelBuilder(tinygltf::Model& model, const GlbPictures& pictures) : model_(model), pictures_(pictures) {
    model_.buffers.emplace_back();
  }

  // The next primitives go to a mesh of their own.
  void beginLevel() { meshes_.emplace_back(); }

  void add(const ForegroundLayer& layer, const Primitive& source, bool withUvs, const std::vector<CarriedMap>& maps,
           bool withWind) {
    tinygltf::Primitive primitive;
    primitive.material = material(source.surface == kNoName ? std::nullopt
                                                            : std::optional<std::string>(layer.name(source.surface)),
                                  source);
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
      if (withUvs || source.leaves) {
        primitive.attributes["TEXCOORD_0"] =
            accessor(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
      }
      if (!source.vertexBarkUvs.empty()) {
        primitive.attributes["TEXCOORD_1"] =
            accessor(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
      }
    }
    for (const CarriedMap& carried : maps) {
      primitive.attributes[carried.attribute->attribute] =
          accessor(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, accessorType(carried.attribute->components),
                   TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    if (withWind) {
      primitive.attributes["_WIND"] =
          accessor(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
      primitive.attributes["_PIVOT"] =
          accessor(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    primitive.indices = accessor(source.indexCount, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                 TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    meshes_.back().primitives.push_back(std::move(primitive));
  }

  // The bytes the views lay out.
  std::size_t bufferLength() const { return bufferLength_; }

  // The pictures the materials use, in the order their views follow the
  // primitives' in the buffer.
  const std::vector<const std::string*>& pictures() const { return pictureBytes_; }

  void finish() {
    // The pictures' views come after every primitive's, each padded to 4 bytes.
    for (std::size_t i = 0; i < pictureBytes_.size(); ++i) {
      tinygltf::BufferView view;
      view.buffer = 0;
      view.byteOffset = bufferLength_;
      view.byteLength = pictureBytes_[i]->size();
      bufferLength_ += (view.byteLength + 3) / 4 * 4;
      model_.bufferViews.push_back(view);
      model_.images[i].bufferView = static_cast<int>(model_.bufferViews.size() - 1);
    }
    tinygltf::Node node;
    node.name = "Grovecraft tree";
    if (meshes_.size() == 1) {
      if (!meshes_[0].primitives.empty()) {
        meshes_[0].name = "Grovecraft tree";
        model_.meshes.push_back(std::move(meshes_[0]));
        node.mesh = 0;
      }
      model_.nodes.push_back(std::move(node));
    } else {
      model_.nodes.push_back(std::move(node));
      addLevelNodes();
    }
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
    const std::size_t width = type == TINYGLTF_TYPE_VEC4   ? 4
                              : type == TINYGLTF_TYPE_VEC3 ? 3
                              : type == TINYGLTF_TYPE_VEC2 ? 2
                                                           : 1;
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

  int material(const std::optional<std::string>& surface, const Primitive& source) {
    const std::string name = surface.value_or("Default");
    if (const auto known = materials_.find(name); known != materials_.end()) return known->second;
    tinygltf::Material material;
    material.name = name;
    material.pbrMetallicRoughness.baseColorFactor = baseColour(surface);
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 0.9;
    if (source.leaves && !pictures_.leafPng.empty()) {
      // Cut out by the picture's alpha, seen from both sides.
      material.pbrMetallicRoughness.baseColorFactor = {1.0, 1.0, 1.0, 1.0};
      material.pbrMetallicRoughness.baseColorTexture.index = texture(pictures_.leafPng, "leaf", false);
      material.alphaMode = "MASK";
      material.alphaCutoff = 0.5;
      material.doubleSided = true;
    } else if (!source.vertexBarkUvs.empty() && !pictures_.barkPng.empty()) {
      // Bark tiles in metres, on the second texture coordinate.
      const std::array<double, 3> tint = barkPictureTint(surface.value_or(""));
      material.pbrMetallicRoughness.baseColorFactor = {tint[0], tint[1], tint[2], 1.0};
      material.pbrMetallicRoughness.baseColorTexture.index = texture(pictures_.barkPng, "bark", true);
      material.pbrMetallicRoughness.baseColorTexture.texCoord = 1;
    }
    model_.materials.push_back(std::move(material));
    const int index = static_cast<int>(model_.materials.size() - 1);
    materials_.emplace(name, index);
    return index;
  }

  // The texture of a picture, made with its image and sampler the first
  // time: repeating for a tiling picture, clamped at the edge otherwise.
  int texture(const std::string& png, const std::string& name, bool tiling) {
    if (const auto known = textures_.find(name); known != textures_.end()) return known->second;
    tinygltf::Image image;
    image.name = name;
    image.mimeType = "image/png";
    model_.images.push_back(std::move(image));
    pictureBytes_.push_back(&png);
    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    sampler.wrapS = sampler.wrapT = tiling ? TINYGLTF_TEXTURE_WRAP_REPEAT : TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    model_.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.name = name;
    texture.source = static_cast<int>(model_.images.size() - 1);
    texture.sampler = static_cast<int>(model_.samplers.size() - 1);
    model_.textures.push_back(std::move(texture));
    const int index = static_cast<int>(model_.textures.size() - 1);
    textures_.emplace(name, index);
    return index;
  }

  // The levels as children of the tree's node, the first naming the others
  // in MSFT_lod with the screen coverage below which each gives way to the
  // next (the last: below which the tree is not drawn).
  void addLevelNodes() {
    tinygltf::Value::Array lower;
    tinygltf::Value::Array coverage;
    double cover = 0.4;
    for (std::size_t level = 0; level < meshes_.size(); ++level) {
      const std::string name = "tree_LOD" + std::to_string(level);
      tinygltf::Node node;
      node.name = name;
      if (!meshes_[level].primitives.empty()) {
        meshes_[level].name = name;
        model_.meshes.push_back(std::move(meshes_[level]));
        node.mesh = static_cast<int>(model_.meshes.size() - 1);
      }
      const int index = static_cast<int>(model_.nodes.size());
      model_.nodes[0].children.push_back(index);
      if (level > 0) lower.emplace_back(index);
      coverage.emplace_back(cover);
      cover *= 0.375;
      model_.nodes.push_back(std::move(node));
    }
    tinygltf::Node& full = model_.nodes[1];
    full.extensions["MSFT_lod"] = tinygltf::Value(tinygltf::Value::Object{{"ids", tinygltf::Value(lower)}});
    full.extras = tinygltf::Value(tinygltf::Value::Object{{"MSFT_screencoverage", tinygltf::Value(coverage)}});
    model_.extensionsUsed.push_back("MSFT_lod");
  }

  tinygltf::Model& model_;
  const GlbPictures& pictures_;
  std::vector<tinygltf::Mesh> meshes_;
  std::unordered_map<std::string, int> materials_;
  std::unordered_map<std::string, int> textures_;
  std::vector<const std::string*> pictureBytes_;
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
  CornerCursor uvs(primitive.kind != Kind::kTriangles ? nullptr
                   : primitive.leaves                 ? textureMap(layer, kLeafMap)
                                                      : branchMap(layer));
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
                        const std::vector<CarriedMap>& maps, const WindData* wind) {
  WordBlock out(buffer);
  for (std::uint32_t point : source.vertexPoints) {
    const auto& p = layer.points()[point];
    out.put<float>(std::array{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
  }
  if (source.kind == Kind::kTriangles) {
    writeNormals(out, layer, source);
    if (withUvs || source.leaves) {
      for (const Uv& uv : source.vertexUvs) out.put<float>(std::array{uv[0], 1.0f - uv[1]});
    }
    for (const Uv& uv : source.vertexBarkUvs) out.put<float>(std::array{uv[0], 1.0f - uv[1]});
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
  if (wind != nullptr) {
    for (std::uint32_t point : source.vertexPoints) out.put<float>((*wind)[point].values);
    for (std::uint32_t point : source.vertexPoints) out.put<float>((*wind)[point].pivot);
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

void writeGlb(OutputBuffer& out, const ForegroundLayer& layer, const GlbPictures& pictures) {
  const GlbLevel level{&layer, nullptr};
  writeGlb(out, std::span<const GlbLevel>(&level, 1), pictures);
}

void writeGlb(OutputBuffer& out, std::span<const GlbLevel> levels, const GlbPictures& pictures) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Grovecraft " GROVECRAFT_VERSION;
  ModelBuilder builder(model, pictures);
  std::vector<std::vector<Primitive>> lists;
  std::vector<std::vector<CarriedMap>> mapLists;
  for (const GlbLevel& level : levels) {
    const ForegroundLayer& layer = *level.layer;
    if (level.wind != nullptr && level.wind->size() != layer.points().size()) {
      throw ModelerError("the wind data do not match the tree's points");
    }
    builder.beginLevel();
    const bool withUvs = branchMap(layer) != nullptr;
    lists.push_back(primitives(layer));
    mapLists.push_back(carriedMaps(layer));
    for (const Primitive& primitive : lists.back()) {
      builder.add(layer, primitive, withUvs, mapLists.back(), level.wind != nullptr);
    }
  }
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
  for (std::size_t level = 0; level < levels.size(); ++level) {
    const ForegroundLayer& layer = *levels[level].layer;
    const bool withUvs = branchMap(layer) != nullptr;
    for (const Primitive& primitive : lists[level]) {
      writePrimitiveData(out, layer, primitive, withUvs, mapLists[level], levels[level].wind);
    }
  }
  for (const std::string* png : builder.pictures()) {
    out.put(*png);
    out.put(std::string_view("\0\0\0", (4 - png->size() % 4) % 4));
  }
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
