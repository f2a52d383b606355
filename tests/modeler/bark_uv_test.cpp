// Bark coordinates in metres on the tubes, and the leaf and bark materials
// of the binary glTF writer.

#include "modeler/bark_uv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "modeler/gltf_writer.h"
#include "modeler/layer_recipe.h"
#include "modeler/modeler_error.h"
#include "modeler/leaf_mesh.h"
#include "modeler/tree_pictures.h"

namespace gc::modeler {
namespace {

using gc::testing::LayerRecipe;
using gc::testing::MapRecipe;
using ::testing::ElementsAre;
using ::testing::FloatEq;

// A square tube of two rings as the tool writes one: ring 0 (points 0–3) of
// side 2 at "GC_branch" v 0.1, ring 1 (points 4–7) of side 1 at v 0.3; four
// quads, the last with the seam's corner values u = 1; a cap triangle with
// its apex (point 8, u 0.125) over ring 1; and a leaf card that keeps its
// own coordinates.
LayerRecipe twoRingTube() {
  LayerRecipe layer;
  const double big = 1.0, small = 0.5;
  layer.points = {{-big, 0, -big}, {big, 0, -big}, {big, 0, big}, {-big, 0, big},
                  {-small, 2, -small}, {small, 2, -small}, {small, 2, small}, {-small, 2, small},
                  {0, 2.5, 0},
                  {3, 3, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}};
  MapRecipe branch{GC_VMAP_TXUV, "GC_branch", 2, {}, {}};
  for (std::uint32_t k = 0; k < 4; ++k) {
    branch.points[k] = {0.25f * static_cast<float>(k), 0.1f};
    branch.points[4 + k] = {0.25f * static_cast<float>(k), 0.3f};
    const std::uint32_t j = (k + 1) % 4;
    layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {k, j, 4 + j, 4 + k}, {}});
  }
  branch.points[8] = {0.125f, 0.3f};
  branch.corners[{3, 4}] = {1.0f, 0.3f};
  branch.corners[{3, 0}] = {1.0f, 0.1f};
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {4, 5, 8}, {}});
  layer.polygons.push_back({GC_TYPE_FACE, "GC_leaf", {9, 10, 11, 12}, {}});
  MapRecipe leaf{GC_VMAP_TXUV, "GC_leaf_uv", 2, {{9, {0, 0}}, {10, {1, 0}}, {11, {1, 1}}, {12, {0, 1}}}, {}};
  layer.maps = {branch, leaf};
  return layer;
}

const VertexMap& mapNamed(const ForegroundLayer& layer, const std::string& name) {
  for (const VertexMap& map : layer.maps()) {
    if (map.name == name) return map;
  }
  throw std::runtime_error("no map " + name);
}

TEST(BarkUvTest, BarkRunsInMetresAlongAndAroundEveryRing) {
  ForegroundLayer layer = twoRingTube().build();
  addBarkUv(layer, 10.0);
  const VertexMap& bark = mapNamed(layer, kBarkUvMap);
  // Ring 0: perimeter 8 m, 1 m along; ring 1: perimeter 4 m, 3 m along.
  const struct {
    std::uint32_t point;
    float u, v;
  } expected[] = {{0, 0.0f, 1.0f}, {1, 2.0f, 1.0f}, {3, 6.0f, 1.0f}, {4, 0.0f, 3.0f}, {6, 2.0f, 3.0f},
                  {7, 3.0f, 3.0f}, {8, 0.5f, 3.0f}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.point);
    ASSERT_TRUE(bark.hasPoint(e.point));
    EXPECT_THAT(bark.point(e.point), ElementsAre(FloatEq(e.u), FloatEq(e.v)));
  }
  // The seam closes each ring at its whole perimeter.
  ASSERT_NE(bark.corner(3, 0), nullptr);
  EXPECT_THAT(bark.values(*bark.corner(3, 0)), ElementsAre(FloatEq(8.0f), FloatEq(1.0f)));
  EXPECT_THAT(bark.values(*bark.corner(3, 4)), ElementsAre(FloatEq(4.0f), FloatEq(3.0f)));
  // Leaves get no bark, and the tool's own map stays as it was.
  EXPECT_FALSE(bark.hasPoint(9));
  EXPECT_THAT(mapNamed(layer, "GC_branch").point(1), ElementsAre(0.25f, 0.1f));
}

TEST(BarkUvTest, ALayerWithoutBranchCoordinatesGetsNoBark) {
  LayerRecipe recipe = twoRingTube();
  recipe.maps.erase(recipe.maps.begin());
  ForegroundLayer layer = recipe.build();
  addBarkUv(layer, 10.0);
  for (const VertexMap& map : layer.maps()) EXPECT_NE(map.name, kBarkUvMap);
}

std::uint32_t wordAt(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

TEST(BarkUvTest, TheGlbCarriesLeafAndBarkMaterialsWithTheirPicturesEmbedded) {
  ForegroundLayer layer = twoRingTube().build();
  addBarkUv(layer, 10.0);
  const GlbPictures pictures{picturePngBytes(leafPicture(LeafPicture::kRound)), picturePngBytes(barkPicture(), true)};
  OutputBuffer out;
  writeGlb(out, layer, pictures);
  const std::string bytes = out.take();
  const std::uint32_t jsonLength = wordAt(bytes, 12);
  const nlohmann::json json = nlohmann::json::parse(bytes.substr(20, jsonLength));
  const std::string bin = bytes.substr(20 + jsonLength + 8);

  const nlohmann::json& primitives = json["meshes"][0]["primitives"];
  ASSERT_EQ(primitives.size(), 2u);
  const nlohmann::json& trunk = json["materials"][primitives[0]["material"].get<int>()];
  const nlohmann::json& leaf = json["materials"][primitives[1]["material"].get<int>()];
  EXPECT_EQ(leaf["name"], "GC_leaf");
  EXPECT_EQ(leaf["alphaMode"], "MASK");
  EXPECT_EQ(leaf["doubleSided"], true);
  EXPECT_TRUE(primitives[0]["attributes"].contains("TEXCOORD_1"));
  EXPECT_FALSE(primitives[1]["attributes"].contains("TEXCOORD_1"));
  EXPECT_EQ(trunk["pbrMetallicRoughness"]["baseColorTexture"]["texCoord"], 1);
  EXPECT_FALSE(leaf["pbrMetallicRoughness"]["baseColorTexture"].contains("texCoord"));

  // Each texture's image is its picture's bytes, in the binary chunk.
  const auto imageBytes = [&](const nlohmann::json& material) {
    const int texture = material["pbrMetallicRoughness"]["baseColorTexture"]["index"];
    const nlohmann::json& image = json["images"][json["textures"][texture]["source"].get<int>()];
    EXPECT_EQ(image["mimeType"], "image/png");
    const nlohmann::json& view = json["bufferViews"][image["bufferView"].get<int>()];
    return bin.substr(view["byteOffset"].get<std::size_t>(), view["byteLength"].get<std::size_t>());
  };
  EXPECT_EQ(imageBytes(leaf), pictures.leafPng);
  EXPECT_EQ(imageBytes(trunk), pictures.barkPng);
  const int barkSampler = json["textures"][trunk["pbrMetallicRoughness"]["baseColorTexture"]["index"].get<int>()]["sampler"];
  EXPECT_EQ(json["samplers"][barkSampler]["wrapS"], 10497);  // repeat

  // The leaf's coordinates, flipped for glTF's v from the top.
  const int leafUv = primitives[1]["attributes"]["TEXCOORD_0"];
  const nlohmann::json& accessor = json["accessors"][leafUv];
  const nlohmann::json& view = json["bufferViews"][accessor["bufferView"].get<int>()];
  std::vector<float> uv(8);
  std::memcpy(uv.data(), bin.data() + view["byteOffset"].get<std::size_t>(), 32);
  EXPECT_THAT(uv, ElementsAre(0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f));
}

TEST(TreePicturesTest, LeafPicturesHaveACleanEdgeAndBarkTiles) {
  for (const LeafPicture kind : {LeafPicture::kBroadleaf, LeafPicture::kNeedle, LeafPicture::kPalm, LeafPicture::kRound}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const RgbaPicture picture = leafPicture(kind);
    ASSERT_EQ(picture.rgba.size(), static_cast<std::size_t>(kPictureSize * kPictureSize * 4));
    std::size_t opaque = 0, clear = 0, partial = 0;
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
      const unsigned char a = picture.rgba[i];
      (a == 255 ? opaque : a == 0 ? clear : partial) += 1;
    }
    EXPECT_GT(opaque, picture.rgba.size() / 4 / 8);  // a blade
    EXPECT_GT(clear, picture.rgba.size() / 4 / 8);   // and room around it
    EXPECT_LT(partial, opaque / 4);                  // only the edge is partial
    // Corners are clear: the card's outline never shows.
    EXPECT_EQ(picture.rgba[3], 0);
    EXPECT_EQ(picture.rgba[(kPictureSize - 1) * 4 + 3], 0);
  }
  const RgbaPicture bark = barkPicture();
  // Opposite edges meet smoothly: their step is no larger than a step inside.
  const auto at = [&](int row, int column, int k) {
    return static_cast<int>(bark.rgba[(static_cast<std::size_t>(row) * kPictureSize + column) * 4 + k]);
  };
  int seam = 0, inside = 0;
  for (int i = 0; i < kPictureSize; ++i) {
    for (int k = 0; k < 3; ++k) {
      seam = std::max({seam, std::abs(at(i, 0, k) - at(i, kPictureSize - 1, k)), std::abs(at(0, i, k) - at(kPictureSize - 1, i, k))});
      inside = std::max({inside, std::abs(at(i, 1, k) - at(i, 0, k)), std::abs(at(1, i, k) - at(0, i, k))});
    }
  }
  EXPECT_LE(seam, inside + 2);
}

TEST(TreePicturesTest, AUserPictureMustBeAPng) {
  EXPECT_THAT([] { readPngFile("/nonexistent/leaf.png"); },
              ::testing::ThrowsMessage<ModelerError>(::testing::HasSubstr("/nonexistent/leaf.png: cannot be opened")));
  const std::string path = ::testing::TempDir() + "not-a-picture.png";
  std::ofstream(path) << "leaf";
  EXPECT_THAT([&] { readPngFile(path); }, ::testing::ThrowsMessage<ModelerError>(::testing::HasSubstr("not a PNG picture")));
  const std::string good = ::testing::TempDir() + "leaf-picture.png";
  std::ofstream(good, std::ios::binary) << picturePngBytes(leafPicture(LeafPicture::kPalm));
  EXPECT_EQ(readPngFile(good), picturePngBytes(leafPicture(LeafPicture::kPalm)));
}

}  // namespace
}  // namespace gc::modeler
