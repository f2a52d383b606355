/*
 * Checks the exact text written for a foreground layer, for single reals and for type codes. A
 * small layer is built through the store's adders, finished and then compared whole with one
 * expected string, so key order, spacing and the final newline all count. The other two tests take
 * the real and type-code conversions by themselves.
 */
#include "modeler/layer_dump.h"

#include <gtest/gtest.h>

#include <array>

#include <nlohmann/json.hpp>

#include "modeler/json_text.h"

namespace gc::modeler {
namespace {

TEST(LayerDumpTest, WritesTheTinyLayerExactly) {
  ForegroundLayer layer;
  layer.addPoint({0.1, -0.0, 2.0});
  layer.addPoint({1e-05, 1e16, 123456.75});
  layer.addPolygon(GC_TYPE_FACE, std::nullopt, {0, 1});
  const std::uint32_t patch = layer.addPolygon(GC_TYPE_PTCH, "GC_trunk", {1, 0, 1});
  layer.setTag(patch, GC_TYPE_COLR, "Brown");
  VertexMap& map = layer.map(GC_VMAP_TXUV, "GC_branch", 2);
  // Point 1 gets its value before point 0, yet the expected text lists point 0 first: the order is
  // by point, not by call.
  layer.setPointValue(map, 1, std::array{0.5f, 0.25f});
  layer.setPointValue(map, 0, std::array{0.0f, 1.0f});
  // 0.1f widened to double is 0.10000000149011612, while the point coordinate 0.1 is a double
  // already and stays 0.1.
  layer.addCornerValue(map, 1, 0, std::array{0.1f, 0.0f});
  layer.finish();

  EXPECT_EQ(layerDumpText(layer),
            "{\"points\": [[0.1, -0.0, 2.0], [1e-05, 1e+16, 123456.75]], "
            "\"polygons\": [{\"type\": \"FACE\", \"surface\": null, \"points\": [0, 1], \"tags\": {}}, "
            "{\"type\": \"PTCH\", \"surface\": \"GC_trunk\", \"points\": [1, 0, 1], \"tags\": {\"COLR\": \"Brown\"}}], "
            "\"vmaps\": [{\"type\": \"TXUV\", \"name\": \"GC_branch\", \"dimension\": 2, "
            "\"points\": [[0, [0.0, 1.0]], [1, [0.5, 0.25]]], "
            "\"corners\": [[1, 0, [0.10000000149011612, 0.0]]]}]}\n");
}

TEST(LayerDumpTest, RealsAreShortestAndReadBackExactly) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},          {-0.0, "-0.0"},        {1.0, "1.0"},
      {100000.0, "100000.0"}, {0.0001, "0.0001"},   {0.00001, "1e-05"},
      {1e15, "1000000000000000.0"}, {1e16, "1e+16"}, {-0.842254435837894, "-0.842254435837894"},
      {1.5e-300, "1.5e-300"}, {5e-324, "5e-324"},   {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = jsonText(nlohmann::ordered_json(c.value));
    EXPECT_EQ(text, c.text);
    const double back = nlohmann::json::parse(text).get<double>();
    EXPECT_EQ(back, c.value);
    // -0.0 == 0.0 holds, so a lost minus sign would pass the comparison above.
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
  }
}

TEST(LayerDumpTest, TypeCodesThatAreNotFourCharactersAreHex) {
  EXPECT_EQ(typeCodeText(GC_VMAP_WGHT), "WGHT");
  // 42 is 0x2A, padded to eight hex digits.
  EXPECT_EQ(typeCodeText(42), "0x0000002A");
}

}  // namespace
}  // namespace gc::modeler
