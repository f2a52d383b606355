#include "studio/server/studio_scene.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace gc::cli {
namespace {

using modeler::BackgroundLayer;
using modeler::ForegroundLayer;

TEST(TreeScene, LinesTrianglesBySurfaceAndSinglePrecision) {
  ForegroundLayer layer;
  for (const auto& p : {std::array{0.1, 0.0, 0.0}, {1.0, 0.0, 0.0}, {1.0, 1.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}) {
    layer.addPoint(p);
  }
  layer.addPolygon(GC_TYPE_FACE, std::nullopt, {0, 1});
  layer.addPolygon(GC_TYPE_FACE, "GC_trunk", {0, 1, 2, 3});
  layer.addPolygon(GC_TYPE_FACE, std::nullopt, {4});
  layer.addPolygon(GC_TYPE_FACE, std::nullopt, {1, 2, 4});
  layer.addPolygon(GC_TYPE_FACE, "GC_trunk", {2, 3, 4});
  const std::string text = treeSceneText(layer);
  // Single precision, shortest: 0.1 as the float nearest it, not 17 digits.
  EXPECT_NE(text.find("\"points\":[0.1,0,0,1,0,0,"), std::string::npos) << text;
  const nlohmann::json scene = nlohmann::json::parse(text);
  EXPECT_EQ(scene["pointCount"], 5);
  EXPECT_EQ(scene["polygonCount"], 5);
  EXPECT_EQ(scene["points"].size(), 15u);
  EXPECT_EQ(scene["lines"], nlohmann::json({0, 1}));
  ASSERT_EQ(scene["surfaces"].size(), 2u);
  EXPECT_EQ(scene["surfaces"][0]["name"], "GC_trunk");
  EXPECT_EQ(scene["surfaces"][0]["triangles"], nlohmann::json({0, 1, 2, 0, 2, 3, 2, 3, 4}));
  EXPECT_EQ(scene["surfaces"][1]["name"], "");
  EXPECT_EQ(scene["surfaces"][1]["triangles"], nlohmann::json({1, 2, 4}));
}

TEST(CrownScene, EachEdgeOnceWithTheLayersPointsInOrder) {
  BackgroundLayer first;
  first.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  first.polygons = {{GC_TYPE_FACE, {0, 1, 2}}, {GC_TYPE_FACE, {0, 2, 3}}};
  BackgroundLayer second;
  second.points = {{0, 0, 2}, {1, 0, 2}};
  second.polygons = {{GC_TYPE_FACE, {0, 1}}, {GC_TYPE_FACE, {1}}};
  const nlohmann::json scene = nlohmann::json::parse(crownSceneText({first, second}));
  EXPECT_EQ(scene["points"].size(), 18u);
  // The shared diagonal 0-2 once; the second layer's edge after the first's points.
  EXPECT_EQ(scene["lines"], nlohmann::json({0, 1, 1, 2, 0, 2, 2, 3, 0, 3, 4, 5}));
}

TEST(TreeScene, AnEmptyLayerIsAnEmptyScene) {
  const nlohmann::json scene = nlohmann::json::parse(treeSceneText({}));
  EXPECT_EQ(scene["pointCount"], 0);
  EXPECT_TRUE(scene["points"].empty());
  EXPECT_TRUE(scene["lines"].empty());
  EXPECT_TRUE(scene["surfaces"].empty());
}

}  // namespace
}  // namespace gc::cli
