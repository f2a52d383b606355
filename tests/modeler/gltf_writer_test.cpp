// The binary glTF writer: the container, primitives per surface and kind,
// triangles and their winding, normals, seam vertices, materials, refusals,
// and a read back through assimp.

#include "modeler/layer_recipe.h"
#include "modeler/gltf_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modeler/crown_reader.h"
#include "modeler/modeler_error.h"
#include "modeler/point_normals.h"

namespace gc::modeler {
namespace {

using gc::testing::LayerRecipe;
using gc::testing::MapRecipe;

using Json = nlohmann::json;

std::uint32_t word(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// A .glb taken apart by hand: the header and both chunks checked, the JSON
// parsed, the binary chunk kept for the accessors.
struct Glb {
  Json json;
  std::string bin;

  explicit Glb(const std::string& bytes) {
    EXPECT_EQ(bytes.substr(0, 4), "glTF");
    EXPECT_EQ(word(bytes, 4), 2u);
    EXPECT_EQ(word(bytes, 8), bytes.size());
    const std::uint32_t jsonLength = word(bytes, 12);
    EXPECT_EQ(word(bytes, 16), 0x4E4F534Au);
    EXPECT_EQ(jsonLength % 4, 0u);
    json = Json::parse(bytes.substr(20, jsonLength));
    const std::size_t binAt = 20 + jsonLength;
    if (binAt < bytes.size()) {
      const std::uint32_t binLength = word(bytes, binAt);
      EXPECT_EQ(word(bytes, binAt + 4), 0x004E4942u);
      EXPECT_EQ(binLength % 4, 0u);
      EXPECT_EQ(binAt + 8 + binLength, bytes.size());
      bin = bytes.substr(binAt + 8, binLength);
    }
  }

  template <typename T>
  std::vector<T> values(int accessorIndex) const {
    const Json& accessor = json["accessors"][accessorIndex];
    const Json& view = json["bufferViews"][accessor["bufferView"].get<int>()];
    const std::size_t width = accessor["type"] == "VEC3" ? 3 : accessor["type"] == "VEC2" ? 2 : 1;
    const std::size_t count = accessor["count"].get<std::size_t>() * width;
    const std::size_t offset = view.value("byteOffset", std::size_t{0}) + accessor.value("byteOffset", std::size_t{0});
    EXPECT_EQ(offset % 4, 0u);
    EXPECT_LE(offset + count * sizeof(T), bin.size());
    std::vector<T> out(count);
    std::memcpy(out.data(), bin.data() + offset, count * sizeof(T));
    return out;
  }

  const Json& primitive(int index) const { return json["meshes"][0]["primitives"][index]; }
  std::string materialOf(int index) const {
    return json["materials"][primitive(index)["material"].get<int>()]["name"];
  }
};

// Two quads on "GC_trunk" sharing the edge 1–2, flat in y = 1 and wound
// counter-clockwise seen from above; the second quad gives point 2 its own
// u (a seam). A pentagon patch on "GC_twig", a skeleton link without a
// surface, and a one-point polygon.
LayerRecipe smallLayer() {
  LayerRecipe layer;
  layer.points = {{0, 1, 0},  {0, 1, -1}, {1, 1, -1}, {1, 1, 0},  {2, 1, -1}, {2, 1, 0},
                  {0, 3, 0},  {1, 3, 0},  {1.5, 3.5, 0}, {1, 4, 0}, {0, 4, 0}};
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {0, 3, 2, 1}, {{GC_TYPE_COLR, "Brown"}}});
  layer.polygons.push_back({GC_TYPE_FACE, std::nullopt, {0, 6}, {}});
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {3, 5, 4, 2}, {}});
  layer.polygons.push_back({GC_TYPE_PTCH, "GC_twig", {6, 7, 8, 9, 10}, {}});
  layer.polygons.push_back({GC_TYPE_FACE, std::nullopt, {8}, {}});
  MapRecipe branch{GC_VMAP_TXUV, "GC_branch", 2, {}, {}};
  for (int p = 0; p < 11; ++p) branch.points[p] = {0.25f * static_cast<float>(p % 4), 0.1f * static_cast<float>(p)};
  branch.corners[{2, 2}] = {1.0f, 0.2f};
  layer.maps = {branch};
  return layer;
}

TEST(GltfWriterTest, PrimitivesFollowSurfacesAndKindsInOrderOfFirstUse) {
  const Glb glb(glbBytes(smallLayer().build()));
  EXPECT_EQ(glb.json["asset"]["version"], "2.0");
  EXPECT_EQ(glb.json["scene"], 0);
  ASSERT_EQ(glb.json["meshes"].size(), 1u);
  const Json& primitives = glb.json["meshes"][0]["primitives"];
  ASSERT_EQ(primitives.size(), 4u);

  const struct {
    int mode;
    const char* material;
    std::size_t vertices;
    std::size_t indices;
    bool faceAttributes;
  } expected[] = {
      {4, "GC_trunk", 7, 12, true},  // points 0–5, point 2 twice for the seam
      {1, "Default", 2, 2, false},
      {4, "GC_twig", 5, 9, true},  // a fan of three triangles
      {0, "Default", 1, 1, false},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Json& primitive = glb.primitive(i);
    EXPECT_EQ(primitive["mode"], expected[i].mode);
    EXPECT_EQ(glb.materialOf(i), expected[i].material);
    const Json& attributes = primitive["attributes"];
    const int position = attributes["POSITION"];
    EXPECT_EQ(glb.json["accessors"][position]["count"], expected[i].vertices);
    EXPECT_EQ(attributes.contains("NORMAL"), expected[i].faceAttributes);
    EXPECT_EQ(attributes.contains("TEXCOORD_0"), expected[i].faceAttributes);
    for (const char* name : {"NORMAL", "TEXCOORD_0"}) {
      if (attributes.contains(name)) {
        EXPECT_EQ(glb.json["accessors"][attributes[name].get<int>()]["count"], expected[i].vertices);
      }
    }
    const std::vector<std::uint32_t> indices = glb.values<std::uint32_t>(primitive["indices"]);
    EXPECT_EQ(indices.size(), expected[i].indices);
    for (std::uint32_t index : indices) EXPECT_LT(index, expected[i].vertices);
  }
  // Both primitives without a surface share one grey material.
  EXPECT_EQ(glb.json["materials"].size(), 3u);
}

TEST(GltfWriterTest, MaterialsColourTheSurfaces) {
  LayerRecipe layer;
  layer.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}};
  for (const char* surface : {"GC_root", "GC_trunk", "GC_twig", "Bark"}) {
    layer.polygons.push_back({GC_TYPE_FACE, surface, {0, 1, 2}, {}});
  }
  const Glb glb(glbBytes(layer.build()));
  const Json& materials = glb.json["materials"];
  ASSERT_EQ(materials.size(), 4u);
  const auto colour = [&](int m) { return materials[m]["pbrMetallicRoughness"]["baseColorFactor"]; };
  // Roots and trunk: browns, told apart so that readers which merge equal
  // materials keep them apart.
  EXPECT_NE(colour(0), colour(1));
  EXPECT_GT(colour(0)[0], colour(0)[2]);
  EXPECT_GT(colour(1)[0], colour(1)[2]);
  EXPECT_GT(colour(2)[1], colour(2)[0]);  // twigs: green
  EXPECT_EQ(colour(3)[0], colour(3)[1]);  // anything else: grey
  EXPECT_EQ(colour(3)[1], colour(3)[2]);
}

TEST(GltfWriterTest, TrianglesKeepTheWindingAndNormalsPointOutOfTheFaces) {
  const Glb glb(glbBytes(smallLayer().build()));
  for (int i : {0, 2}) {
    SCOPED_TRACE(i);
    const Json& primitive = glb.primitive(i);
    const auto positions = glb.values<float>(primitive["attributes"]["POSITION"]);
    const auto normals = glb.values<float>(primitive["attributes"]["NORMAL"]);
    const auto indices = glb.values<std::uint32_t>(primitive["indices"]);
    // The trunk quads face up (+y), the twig pentagon faces +z.
    const std::array<float, 3> facing = i == 0 ? std::array{0.0f, 1.0f, 0.0f} : std::array{0.0f, 0.0f, 1.0f};
    for (std::size_t v = 0; v < normals.size() / 3; ++v) {
      for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(normals[3 * v + k], facing[k]);
    }
    for (std::size_t t = 0; t < indices.size(); t += 3) {
      std::array<std::array<float, 3>, 3> p;
      for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t k = 0; k < 3; ++k) p[c][k] = positions[3 * indices[t + c] + k];
      }
      const std::array<float, 3> a{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const std::array<float, 3> b{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const std::array<float, 3> n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      EXPECT_GT(n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2], 0.0f) << "triangle " << t / 3;
    }
  }
}

TEST(GltfWriterTest, NormalsAverageTheFacesOfAPointAndSeamVerticesShareThem) {
  // A roof: two faces meeting at the ridge 1–2 at a right angle; the second
  // face gives the ridge point 2 a value of its own.
  LayerRecipe layer;
  layer.points = {{0, 0, 0}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}, {0, 0, 2}, {1, 0, 2}};
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {0, 1, 2, 3}, {}});
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {1, 4, 5, 2}, {}});
  MapRecipe branch{GC_VMAP_TXUV, "GC_branch", 2, {{2, {0.5f, 0.25f}}}, {{{1, 2}, {1.0f, 0.25f}}}};
  layer.maps = {branch};
  const Glb glb(glbBytes(layer.build()));
  const Json& primitive = glb.primitive(0);
  const auto positions = glb.values<float>(primitive["attributes"]["POSITION"]);
  const auto normals = glb.values<float>(primitive["attributes"]["NORMAL"]);
  const auto uvs = glb.values<float>(primitive["attributes"]["TEXCOORD_0"]);
  ASSERT_EQ(positions.size(), 7u * 3);

  const float half = static_cast<float>(1.0 / std::sqrt(2.0));
  std::vector<std::array<float, 2>> ridgeUvs;
  for (std::size_t v = 0; v < 7; ++v) {
    const float y = positions[3 * v + 1];
    const float z = positions[3 * v + 2];
    const float length = std::hypot(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]);
    EXPECT_NEAR(length, 1.0f, 1e-6f);
    if (y == 1.0f) {  // a ridge point: the mean of both faces is straight up
      EXPECT_NEAR(normals[3 * v + 1], 1.0f, 1e-6f);
      if (positions[3 * v] == 1.0f) ridgeUvs.push_back({uvs[2 * v], uvs[2 * v + 1]});
    } else {
      EXPECT_NEAR(normals[3 * v + 1], half, 1e-6f);
      EXPECT_NEAR(normals[3 * v + 2], z == 0.0f ? -half : half, 1e-6f);
    }
  }
  // Point 2 is two vertices: its own value and the second face's, v flipped.
  EXPECT_THAT(ridgeUvs, ::testing::UnorderedElementsAre(std::array{0.5f, 0.75f}, std::array{1.0f, 0.75f}));
}

TEST(GltfWriterTest, NormalsOfALargePrimitiveAreThoseOfAllItsFacesSeamVerticesIncluded) {
  // A strip of 270,000 columns of two points, bent up and down, closed by a
  // last quad back to column 0 that gives points 0 and 1 values of their
  // own: their seam vertices come long after their first ones, past any run
  // the writer sums a part of the normals in.
  constexpr std::uint32_t kColumns = 270000;
  ForegroundLayer layer;
  for (std::uint32_t c = 0; c < kColumns; ++c) {
    for (std::uint32_t y = 0; y < 2; ++y) {
      layer.addPoint({static_cast<double>(c), static_cast<double>(y), 0.5 * static_cast<double>(c % 5)});
    }
  }
  for (std::uint32_t c = 0; c + 1 < kColumns; ++c) {
    layer.addPolygon(GC_TYPE_FACE, "GC_trunk", {2 * c, 2 * c + 1, 2 * c + 3, 2 * c + 2});
  }
  const std::uint32_t last = 2 * (kColumns - 1);
  const std::uint32_t closing = layer.addPolygon(GC_TYPE_FACE, "GC_trunk", {last, last + 1, 1, 0});
  VertexMap& branch = layer.map(GC_VMAP_TXUV, "GC_branch", 2);
  for (std::uint32_t p = 0; p < 2 * kColumns; ++p) {
    layer.setPointValue(branch, p, std::array{0.0f, static_cast<float>(p % 2)});
  }
  for (std::uint32_t p = 0; p < 2; ++p) {
    layer.addCornerValue(layer.map(GC_VMAP_TXUV, "GC_branch", 2), closing, p, std::array{1.0f, static_cast<float>(p)});
  }
  layer.finish();

  const Glb glb(glbBytes(layer));
  ASSERT_EQ(glb.json["meshes"][0]["primitives"].size(), 1u);
  const Json& primitive = glb.primitive(0);
  const auto positions = glb.values<float>(primitive["attributes"]["POSITION"]);
  const auto normals = glb.values<float>(primitive["attributes"]["NORMAL"]);
  const auto uvs = glb.values<float>(primitive["attributes"]["TEXCOORD_0"]);
  const std::size_t vertices = positions.size() / 3;
  ASSERT_EQ(vertices, 2u * kColumns + 2);
  const std::vector<std::array<float, 3>> expected = smoothPointNormals(layer);
  std::size_t mismatches = 0;
  for (std::size_t v = 0; v < vertices; ++v) {
    const auto point = static_cast<std::size_t>(2 * positions[3 * v] + positions[3 * v + 1]);
    const std::array<float, 3> normal{normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]};
    if (normal != expected[point] && ++mismatches <= 5) ADD_FAILURE() << "vertex " << v << " of point " << point;
  }
  EXPECT_EQ(mismatches, 0u);
  // The seam vertices are the last two, u = 1.
  EXPECT_EQ(uvs[2 * (vertices - 1)], 1.0f);
  EXPECT_EQ(uvs[2 * (vertices - 2)], 1.0f);
  // The closing quad's triangles name them.
  const auto indices = glb.values<std::uint32_t>(primitive["indices"]);
  ASSERT_EQ(indices.size(), 6u * kColumns);
  const auto v = static_cast<std::uint32_t>(vertices);
  EXPECT_THAT(std::vector(indices.end() - 6, indices.end()),
              ::testing::ElementsAre(v - 3, v - 4, v - 2, v - 3, v - 2, v - 1));
}

TEST(GltfWriterTest, TheTreesMapsBecomeUnderscoredAttributesOfEveryPrimitive) {
  // The roof of the test above, its ridge point 2 split by a seam, and a link
  // from point 0 to a point 6 of its own. The maps leave point 4 without a
  // range and most points without a vector and density; there is no
  // "GC_thick", and a weight map of another name stays out.
  LayerRecipe layer;
  layer.points = {{0, 0, 0}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}, {0, 0, 2}, {1, 0, 2}, {0, -1, 0}};
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {0, 1, 2, 3}, {}});
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {1, 4, 5, 2}, {}});
  layer.polygons.push_back({GC_TYPE_FACE, std::nullopt, {0, 6}, {}});
  MapRecipe branch{GC_VMAP_TXUV, "GC_branch", 2, {{2, {0.5f, 0.25f}}}, {{{1, 2}, {1.0f, 0.25f}}}};
  MapRecipe range{GC_VMAP_WGHT, "GC_range", 1, {}, {}};
  for (std::uint32_t p : {0u, 1u, 2u, 3u, 5u, 6u}) range.points[p] = {0.125f * static_cast<float>(p)};
  MapRecipe vectors{GC_VMAP_GCVT, "GC_vectors", 3, {{2, {0.0f, 0.6f, 0.8f}}, {6, {0.0f, -1.0f, 0.0f}}}, {}};
  MapRecipe density{GC_VMAP_GCLD, "GC_density", 2, {{2, {1.0f, 7.0f}}, {6, {0.0f, 3.0f}}}, {}};
  MapRecipe other{GC_VMAP_WGHT, "Weight", 1, {{0, {1.0f}}}, {}};
  layer.maps = {branch, range, vectors, density, other};
  const Glb glb(glbBytes(layer.build()));

  // Each vertex's point, found by its position.
  const auto pointAt = [&](const float* position) {
    for (std::size_t p = 0; p < layer.points.size(); ++p) {
      const auto& point = layer.points[p];
      if (position[0] == point[0] && position[1] == point[1] && position[2] == point[2]) return p;
    }
    ADD_FAILURE() << "a vertex at no point";
    return std::size_t{0};
  };
  const struct {
    const char* attribute;
    const MapRecipe* map;
    std::size_t components;
  } carried[] = {{"_GC_RANGE", &range, 1}, {"_GC_VECTORS", &vectors, 3}, {"_GC_DENSITY", &density, 2}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Json& attributes = glb.primitive(i)["attributes"];
    EXPECT_FALSE(attributes.contains("_GC_THICK"));
    const auto positions = glb.values<float>(attributes["POSITION"]);
    const std::size_t vertices = positions.size() / 3;
    EXPECT_EQ(vertices, i == 0 ? 7u : 2u);
    for (const auto& c : carried) {
      SCOPED_TRACE(c.attribute);
      ASSERT_TRUE(attributes.contains(c.attribute));
      const Json& accessor = glb.json["accessors"][attributes[c.attribute].get<int>()];
      EXPECT_EQ(accessor["componentType"], 5126);  // float
      const auto values = glb.values<float>(attributes[c.attribute]);
      ASSERT_EQ(values.size(), vertices * c.components);
      for (std::size_t v = 0; v < vertices; ++v) {
        const auto point = static_cast<std::uint32_t>(pointAt(&positions[3 * v]));
        const auto given = c.map->points.find(point);
        for (std::size_t k = 0; k < c.components; ++k) {
          EXPECT_EQ(values[c.components * v + k], given == c.map->points.end() ? 0.0f : given->second[k])
              << "point " << point;
        }
      }
    }
  }
}

TEST(GltfWriterTest, PositionBoundsAreThoseOfTheStoredFloats) {
  LayerRecipe layer;
  layer.points = {{0.1, -2.0, 1e-9}, {3.3, 0.7, -4.25}, {-1.0, 5.0, 0.0}};
  layer.polygons.push_back({GC_TYPE_FACE, std::nullopt, {0, 1, 2}, {}});
  const Glb glb(glbBytes(layer.build()));
  const Json& accessor = glb.json["accessors"][glb.primitive(0)["attributes"]["POSITION"].get<int>()];
  EXPECT_EQ(accessor["min"], Json::array({-1.0, -2.0, static_cast<double>(-4.25f)}));
  EXPECT_EQ(accessor["max"], Json::array({static_cast<double>(3.3f), 5.0, static_cast<double>(1e-9f)}));
  EXPECT_FALSE(glb.primitive(0)["attributes"].contains("TEXCOORD_0"));  // no "GC_branch" map
}

TEST(GltfWriterTest, AnEmptyLayerIsASceneWithoutMesh) {
  const Glb glb(glbBytes(ForegroundLayer{}));
  EXPECT_FALSE(glb.json.contains("meshes"));
  EXPECT_FALSE(glb.json.contains("buffers"));
  EXPECT_EQ(glb.json["scenes"][0]["nodes"], Json::array({0}));
  EXPECT_TRUE(glb.bin.empty());
}

TEST(GltfWriterTest, APolygonNamingAMissingPointIsRefusedAndNothingIsWritten) {
  LayerRecipe layer;
  layer.points = {{0, 0, 0}, {1, 0, 0}};
  layer.polygons.push_back({GC_TYPE_FACE, std::nullopt, {0, 1, 2}, {}});
  EXPECT_THROW(glbBytes(layer.build()), ModelerError);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "gc-gltf-refused.glb";
  std::filesystem::remove(path);
  try {
    writeGlb(path, layer.build());
    ADD_FAILURE() << "no error";
  } catch (const ModelerError& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith(path.string() + ": polygon 0 names point 2"));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GltfWriterTest, AssimpReadsTheFaces) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "gc-gltf-read-back.glb";
  writeGlb(path, smallLayer().build());
  const BackgroundLayer read = readCrown(path);
  std::filesystem::remove(path);
  // Two trunk quads and a pentagon: 4 + 3 triangles.
  std::size_t triangles = 0;
  for (const auto& polygon : read.polygons) triangles += polygon.points.size() == 3 ? 1 : 0;
  EXPECT_EQ(triangles, 7u);
}

}  // namespace
}  // namespace gc::modeler
