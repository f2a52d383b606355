/*
 * Checks the two scene encodings that the page draws, the tree as binary bytes and the crown as
 * JSON text. The tree cases fill a layer in memory, encode it and hand the bytes to a decoder that
 * walks them in the order they are laid out. That decoder checks alignment and total length
 * itself, so each tree case covers the framing as well as its own values.
 */
#include "studio/server/studio_scene.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <vector>

namespace gc::cli {
namespace {

using modeler::BackgroundLayer;
using modeler::ForegroundLayer;

// The tree scene's bytes read back as the page reads them.
struct DecodedScene {
  nlohmann::json header;
  // Three values a point, so point n starts at 3 * n.
  std::vector<float> points;
  std::vector<std::uint32_t> lines;
  std::vector<std::vector<std::uint32_t>> triangles;  // per surface
};

// Builds the word from its highest byte down, so the result is little-endian on any host: bytes 01
// 02 00 00 give 513. The cast keeps bytes from 0x80 up from being sign-extended, and at() throws
// on a scene cut short.
std::uint32_t wordAt(const std::string& bytes, std::size_t at) {
  std::uint32_t word = 0;
  for (int k = 3; k >= 0; --k) word = word << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(k)));
  return word;
}

DecodedScene decoded(const std::string& bytes) {
  DecodedScene scene;
  const std::uint32_t headerLength = wordAt(bytes, 0);
  EXPECT_EQ(headerLength % 4, 0u) << "the arrays start on a multiple of 4";
  scene.header = nlohmann::json::parse(bytes.substr(4, headerLength));
  std::size_t at = 4 + headerLength;
  // Each call goes on where the last one ended, so the calls must follow the layout: points,
  // lines, then the surfaces in header order.
  const auto words = [&](std::size_t count) {
    std::vector<std::uint32_t> out;
    for (std::size_t k = 0; k < count; ++k, at += 4) out.push_back(wordAt(bytes, at));
    return out;
  };
  for (const std::uint32_t word : words(3 * scene.header["pointCount"].get<std::size_t>())) {
    scene.points.push_back(std::bit_cast<float>(word));
  }
  scene.lines = words(scene.header["lineIndices"]);
  for (const nlohmann::json& surface : scene.header["surfaces"]) scene.triangles.push_back(words(surface["triangleIndices"]));
  EXPECT_EQ(at, bytes.size()) << "nothing after the last surface";
  return scene;
}

TEST(TreeScene, LinesTrianglesBySurfaceAndSinglePrecision) {
  ForegroundLayer layer;
  for (const auto& p : {std::array{0.1, 0.0, 0.0}, {1.0, 0.0, 0.0}, {1.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}) {
    layer.addPoint(p);
  }
  // Two points make a line, one point makes nothing to draw, and larger polygons make triangles.
  // All five still count as polygons in the header.
  layer.addPolygon(GC_TYPE_FACE, std::nullopt, {0, 1});
  layer.addPolygon(GC_TYPE_FACE, "GC_trunk", {0, 1, 2, 3});
  layer.addPolygon(GC_TYPE_FACE, std::nullopt, {4});
  layer.addPolygon(GC_TYPE_FACE, std::nullopt, {1, 2, 4});
  layer.addPolygon(GC_TYPE_FACE, "GC_trunk", {2, 3, 4});
  const DecodedScene scene = decoded(treeSceneBytes(layer));
  EXPECT_EQ(scene.header["pointCount"], 5);
  EXPECT_EQ(scene.header["polygonCount"], 5);
  // Single precision: 0.1 as the float nearest it.
  const std::vector<float> points{0.1f, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(scene.points, points);
  EXPECT_EQ(scene.lines, (std::vector<std::uint32_t>{0, 1}));
  ASSERT_EQ(scene.header["surfaces"].size(), 2u);
  EXPECT_EQ(scene.header["surfaces"][0]["name"], "GC_trunk");
  // The quad 0 1 2 3 is fanned from its first point into 0 1 2 and 0 2 3. The later trunk triangle
  // joins it although a nameless one lies between.
  EXPECT_EQ(scene.triangles[0], (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 2, 3, 4}));
  EXPECT_EQ(scene.header["surfaces"][1]["name"], "");
  EXPECT_EQ(scene.triangles[1], (std::vector<std::uint32_t>{1, 2, 4}));
}

TEST(TreeScene, PointIndicesBeyondSixteenBitsAndTheHeaderPaddedForEveryLength) {
  // Surface names of every length modulo 4 shift the header; the arrays
  // still start on a multiple of 4.
  for (const char* name : {"a", "ab", "abc", "abcd"}) {
    ForegroundLayer layer;
    // So many points put the indices used below above 65535; in 16 bits 65536 would wrap to 0.
    for (int k = 0; k < 70000; ++k) layer.addPoint({0.5, -2, 3});
    layer.addPolygon(GC_TYPE_FACE, name, {0, 69998, 69999});
    layer.addPolygon(GC_TYPE_FACE, std::nullopt, {65536, 1});
    const DecodedScene scene = decoded(treeSceneBytes(layer));
    EXPECT_EQ(scene.header["surfaces"][0]["name"], name);
    EXPECT_EQ(scene.triangles[0], (std::vector<std::uint32_t>{0, 69998, 69999})) << name;
    EXPECT_EQ(scene.lines, (std::vector<std::uint32_t>{65536, 1})) << name;
    EXPECT_EQ(scene.points[3 * 69999 + 1], -2.0f) << name;
  }
}

TEST(CrownScene, EachEdgeOnceWithTheLayersPointsInOrder) {
  BackgroundLayer first;
  first.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  first.polygons = {{GC_TYPE_FACE, {0, 1, 2}}, {GC_TYPE_FACE, {0, 2, 3}}};
  BackgroundLayer second;
  second.points = {{0, 0, 2}, {1, 0, 2}};
  second.polygons = {{GC_TYPE_FACE, {0, 1}}, {GC_TYPE_FACE, {1}}};
  const nlohmann::json scene = nlohmann::json::parse(crownSceneText({first, second}));
  // Six points of three coordinates. In the edges an index pair is written lower first, so the
  // closing edge 2-0 reads 0, 2, and the second layer's 0-1 is shifted by 4 to 4, 5.
  EXPECT_EQ(scene["points"].size(), 18u);
  // The shared diagonal 0-2 once; the second layer's edge after the first's points.
  EXPECT_EQ(scene["lines"], nlohmann::json({0, 1, 1, 2, 0, 2, 2, 3, 0, 3, 4, 5}));
}

TEST(TreeScene, AnEmptyLayerIsAnEmptyScene) {
  const DecodedScene scene = decoded(treeSceneBytes({}));
  EXPECT_EQ(scene.header["pointCount"], 0);
  EXPECT_TRUE(scene.points.empty());
  EXPECT_TRUE(scene.lines.empty());
  EXPECT_TRUE(scene.header["surfaces"].empty());
}

}  // namespace
}  // namespace gc::cli
