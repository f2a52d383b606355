/*
 * Tests how a foreground layer stores what a tool writes: points, polygons, tags and the point and
 * corner values of vertex maps. Tests of stored content write in an awkward order, call finish,
 * and compare the result with the last value written for each place. Others check that a
 * non-finite number is noticed on being added, and that a layer cleared and filled again equals a
 * fresh one. The helpers copy map contents into plain vectors, so a whole map can be compared at
 * once.
 */
#include "modeler/foreground_layer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "modeler/layer_dump.h"
#include "modeler/layer_recipe.h"

namespace gc::modeler {
namespace {

using ::testing::ElementsAre;

// A second tag type beside COLR, needed to show that one polygon's tags are kept apart and ordered
// by type.
constexpr GCTypeCode kPartTag = GC_FOURCC('P', 'A', 'R', 'T');

// Lists the points in the order the map visits them. A point without a value is left out rather
// than listed as empty, so a comparison also shows which points have none.
std::vector<std::pair<std::size_t, std::vector<float>>> pointValues(const VertexMap& map) {
  std::vector<std::pair<std::size_t, std::vector<float>>> values;
  map.forEachPoint([&](std::size_t point, std::span<const float> v) {
    values.emplace_back(point, std::vector(v.begin(), v.end()));
  });
  return values;
}

// A corner record names its polygon and point, while its numbers are looked up through the map.
// The records are listed as stored, so this shows the order that finish leaves.
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::vector<float>>> cornerValues(const VertexMap& map) {
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::vector<float>>> values;
  for (const CornerValue& c : map.corners()) {
    const std::span<const float> v = map.values(c);
    values.emplace_back(c.polygon, c.point, std::vector(v.begin(), v.end()));
  }
  return values;
}

// Point i lies at (i, 0, 0). The layer is returned unfinished, so callers can go on adding and
// then call finish themselves.
ForegroundLayer layerOfPoints(int count) {
  ForegroundLayer layer;
  for (int i = 0; i < count; ++i) layer.addPoint({static_cast<double>(i), 0.0, 0.0});
  return layer;
}

TEST(ForegroundLayerTest, PointValuesKeepTheLastWrittenAndPointsWithoutOneStayWithout) {
  ForegroundLayer layer = layerOfPoints(6);
  VertexMap& map = layer.map(GC_VMAP_TXUV, "GC_branch", 2);
  layer.setPointValue(map, 4, std::array{1.0f, 2.0f});
  layer.setPointValue(map, 1, std::array{3.0f, 4.0f});
  layer.setPointValue(map, 4, std::array{5.0f, 6.0f});         // overwritten
  // One number in a map of dimension 2 must not be padded. Point 2 later gets {11, 12}, so the
  // test also covers the way back to the usual length.
  layer.setPointValue(map, 2, std::array{7.0f});               // another length, kept whole
  layer.setPointValue(map, 1, std::array{8.0f, 9.0f, 10.0f});  // a dense value replaced by a longer one
  layer.setPointValue(map, 2, std::array{11.0f, 12.0f});       // and back to the map's dimension
  layer.finish();
  EXPECT_EQ(map.dimension, 2);  // of the first value
  EXPECT_THAT(pointValues(map), ElementsAre(std::pair{std::size_t{1}, std::vector{8.0f, 9.0f, 10.0f}},
                                            std::pair{std::size_t{2}, std::vector{11.0f, 12.0f}},
                                            std::pair{std::size_t{4}, std::vector{5.0f, 6.0f}}));
  // Points 0, 3 and 5 exist but were given no value; 99 is past the six points, and the question
  // must still be answered with false.
  for (std::size_t point : {0u, 3u, 5u, 99u}) EXPECT_FALSE(map.hasPoint(point)) << point;
  EXPECT_TRUE(map.point(3).empty());
}

// Five writes leave three records: corner 3 of polygon 1 and corner 2 of polygon 0 are each
// written twice. Sorting alone is not enough, since among equal corners the later write has to
// win.
TEST(ForegroundLayerTest, CornerValuesAreSortedOnceWithTheLastWrittenOfEachCornerKept) {
  ForegroundLayer layer = layerOfPoints(4);
  layer.addPolygon(GC_TYPE_FACE, "GC_trunk", {0, 1, 2});
  layer.addPolygon(GC_TYPE_FACE, "GC_trunk", {1, 2, 3});
  VertexMap& map = layer.map(GC_VMAP_TXUV, "GC_branch", 2);
  layer.addCornerValue(map, 1, 3, std::array{1.0f, 1.0f});
  layer.addCornerValue(map, 0, 2, std::array{2.0f, 2.0f});
  layer.addCornerValue(map, 1, 3, std::array{3.0f, 3.0f});  // wins over the first
  layer.addCornerValue(map, 0, 0, std::array{4.0f});
  layer.addCornerValue(map, 0, 2, std::array{5.0f, 5.0f});  // wins, though written last of three
  layer.finish();
  EXPECT_THAT(cornerValues(map), ElementsAre(std::tuple{0u, 0u, std::vector{4.0f}},
                                             std::tuple{0u, 2u, std::vector{5.0f, 5.0f}},
                                             std::tuple{1u, 3u, std::vector{3.0f, 3.0f}}));
  // The check comes before the dereference in the next line, since corner gives null where there
  // is no value.
  ASSERT_NE(map.corner(0, 2), nullptr);
  EXPECT_THAT(map.values(*map.corner(0, 2)), ElementsAre(5.0f, 5.0f));
  // Point 1 is a corner of polygon 0 but has no value of its own here; polygon 2 in the next line
  // does not exist at all. Both give null.
  EXPECT_EQ(map.corner(0, 1), nullptr);
  EXPECT_EQ(map.corner(2, 0), nullptr);
}

TEST(ForegroundLayerTest, CornerValuesInAnyOrderEndAsAMapOfTheLastWrittenOfEachCorner) {
  // Writes as a tool makes them, polygon after polygon with a polygon's
  // corners in any order, mixed with rewrites of corners a few and many
  // records back and values of polygons long done; against a plain map.
  std::uint32_t state = 12345;
  // A small generator with a fixed seed, so a failure can be repeated. The low 8 bits are shifted
  // out because they repeat after short periods when the state wraps at 2 to the power 32. The
  // argument must not be 0, as it is the divisor of a remainder.
  const auto next = [&](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  };
  struct Case {
    const char* name;
    std::uint32_t reachBack;  // how many polygons back a stray write may go
    // On average one polygon in this many is followed by a stray write; 0 means none, and is
    // tested before it could reach next.
    std::uint32_t strayOneIn;
  };
  const Case cases[] = {{"in order", 0, 0}, {"a few back", 2, 5}, {"far back", 200, 7}, {"often far", 400, 2}};
  for (const Case& c : cases) {
    ForegroundLayer layer = layerOfPoints(4);
    VertexMap& map = layer.map(GC_VMAP_TXUV, "GC_branch", 1);
    // This map sorts by polygon and then point, and assignment replaces an earlier value, so it
    // ends in the same order and with the same winners as the layer should.
    std::map<std::pair<std::uint32_t, std::uint32_t>, float> expected;
    float value = 0.0f;
    // Each write gets a number of its own, so a wrong winner shows up in the comparison. A case
    // makes at most 4000 writes, which a float counts exactly.
    const auto write = [&](std::uint32_t polygon, std::uint32_t point) {
      value += 1.0f;
      layer.addCornerValue(map, polygon, point, std::array{value});
      expected[{polygon, point}] = value;
    };
    for (std::uint32_t polygon = 0; polygon < 1000; ++polygon) {
      // Three draws from four points can hit the same corner twice, so even the case without stray
      // writes contains rewrites.
      for (std::uint32_t k = 0; k < 3; ++k) write(polygon, next(4));
      // The cap keeps the unsigned subtraction from wrapping: at polygon 1, a draw of 2 becomes 1
      // and the write goes to polygon 0. Adding 1 to the reach makes the full distance possible.
      if (c.strayOneIn > 0 && next(c.strayOneIn) == 0) write(polygon - std::min(polygon, next(c.reachBack + 1)), next(4));
    }
    layer.finish();
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::vector<float>>> wanted;
    for (const auto& [corner, v] : expected) wanted.emplace_back(corner.first, corner.second, std::vector{v});
    EXPECT_EQ(cornerValues(map), wanted) << c.name;
  }
}

TEST(ForegroundLayerTest, TagsBySurfaceAndTypeWithTheLastWrittenKept) {
  ForegroundLayer layer = layerOfPoints(3);
  const std::uint32_t first = layer.addPolygon(GC_TYPE_FACE, std::nullopt, {0, 1, 2});
  const std::uint32_t second = layer.addPolygon(GC_TYPE_PTCH, "GC_twig", {2, 1, 0});
  // The second polygon is tagged before the first, so finish also has to bring the tags into
  // polygon order.
  layer.setTag(second, GC_TYPE_COLR, "Blue");
  layer.setTag(first, GC_TYPE_COLR, "Brown");
  layer.setTag(second, GC_TYPE_COLR, "Green");  // replaces Blue
  layer.setTag(second, kPartTag, "Leaf");
  layer.setSurface(first, "GC_twig");            // the same interned name as the second's
  layer.finish();
  ASSERT_NE(layer.surfaceOf(first), nullptr);
  // Compares the stored name references, not the texts, so a name stored twice would fail here.
  EXPECT_EQ(layer.polygons()[first].surface, layer.polygons()[second].surface);
  // Replaces the interned value of each tag by its text, so the expectations can be written as
  // plain strings.
  const auto tagsOf = [&](std::uint32_t polygon) {
    std::vector<std::pair<GCTypeCode, std::string>> tags;
    for (const PolygonTag& tag : layer.tagsOf(polygon)) tags.emplace_back(tag.type, layer.name(tag.value));
    return tags;
  };
  EXPECT_THAT(tagsOf(first), ElementsAre(std::pair{GC_TYPE_COLR, std::string("Brown")}));
  // By type, as the files write them: COLR before PART.
  EXPECT_THAT(tagsOf(second), ElementsAre(std::pair{GC_TYPE_COLR, std::string("Green")},
                                          std::pair{kPartTag, std::string("Leaf")}));
  // The order of the points is the winding of the face, so it must come back exactly as given and
  // not sorted.
  EXPECT_THAT(layer.pointsOf(second), ElementsAre(2, 1, 0));
}

// The flag is read without calling finish, so it has to be raised by the adding call itself.
TEST(ForegroundLayerTest, ANumberThatIsNotFiniteIsNoticedWhenItIsAdded) {
  // Being constexpr, it can be named in the lambdas below without a capture; a capture would stop
  // them from converting to the function pointer in add.
  constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    void (*add)(ForegroundLayer&);
    bool nonFinite;
  } cases[] = {
      {"finite", [](ForegroundLayer& l) { l.setPointValue(l.map(GC_VMAP_WGHT, "w", 1), 0, std::array{-0.0f}); }, false},
      {"point", [](ForegroundLayer& l) { l.addPoint({0.0, std::numeric_limits<double>::infinity(), 0.0}); }, true},
      {"point value", [](ForegroundLayer& l) { l.setPointValue(l.map(GC_VMAP_WGHT, "w", 1), 0, std::array{kFloatNaN}); },
       true},
      {"corner value",
       [](ForegroundLayer& l) { l.addCornerValue(l.map(GC_VMAP_TXUV, "uv", 2), 0, 0, std::array{0.0f, kFloatNaN}); }, true},
      {"value of another length",
       [](ForegroundLayer& l) {
         // The map's dimension is 1 and the NaN is the second number of a longer value, so a check
         // of only the first component would miss it.
         VertexMap& map = l.map(GC_VMAP_WGHT, "w", 1);
         l.setPointValue(map, 0, std::array{1.0f});
         l.setPointValue(map, 0, std::array{1.0f, kFloatNaN});
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForegroundLayer layer = layerOfPoints(1);
    // Gives the corner value case a polygon 0 with point 0 as its corner.
    layer.addPolygon(GC_TYPE_FACE, std::nullopt, {0});
    c.add(layer);
    EXPECT_EQ(layer.holdsNonFinite(), c.nonFinite);
  }
}

// A busy layer: tags and corner values out of order, a value of another
// length than its map's, a number that is not finite, more maps and names
// than the layer that follows it.
gc::testing::LayerRecipe busyLayerRecipe() {
  gc::testing::LayerRecipe recipe;
  // The 30 polygons use points up to 31, so points 32 to 39 belong to no polygon but still carry
  // weights.
  for (int i = 0; i < 40; ++i) recipe.points.push_back({static_cast<double>(i), 1.0, 2.0});
  for (std::uint32_t p = 0; p < 30; ++p) {
    // Even polygons are on the trunk and odd ones on the twigs. PART is given before COLR, the
    // reverse of the order by type.
    recipe.polygons.push_back({GC_TYPE_FACE, p % 2 ? "GC_twig" : "GC_trunk", {p, p + 1, p + 2}, {{kPartTag, "Leaf"}, {GC_TYPE_COLR, "Brown"}}});
  }
  gc::testing::MapRecipe weights{GC_VMAP_WGHT, "GC_range", 1, {}, {}};
  for (std::uint32_t p = 0; p < 40; ++p) weights.points[p] = {0.5f};
  weights.points[7] = {1.0f, 2.0f};  // kept aside
  weights.points[9] = {std::numeric_limits<float>::infinity()};
  gc::testing::MapRecipe uv{GC_VMAP_TXUV, "GC_branch", 2, {}, {}};
  // The test reads p before lowering it, so the loop runs from 29 down to 0 and stops without
  // using a wrapped unsigned value. Each polygon gets a value at its middle corner.
  for (std::uint32_t p = 30; p-- > 0;) uv.corners[{p, p + 1}] = {0.25f, 0.75f};
  gc::testing::MapRecipe vectors{GC_VMAP_GCVT, "GC_vectors", 3, {{3, {1.0f, 0.0f, 0.0f}}}, {}};
  recipe.maps = {weights, uv, vectors};
  return recipe;
}

// A smaller layer with maps of other names, types and dimensions.
gc::testing::LayerRecipe smallLayerRecipe() {
  gc::testing::LayerRecipe recipe;
  recipe.points = {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};
  recipe.polygons = {{GC_TYPE_PTCH, "GC_root", {0, 1, 2}, {{GC_TYPE_COLR, "Blue"}}}, {GC_TYPE_FACE, std::nullopt, {2, 1}, {}}};
  // "GC_range" is in both recipes, but second here and first in the busy layer, and with one value
  // instead of forty. Values left from the earlier use would therefore show.
  recipe.maps = {{GC_VMAP_TXUV, "GC_thick", 2, {{2, {0.5f, 0.5f}}}, {{{1, 2}, {0.0f, 1.0f}}}},
                 {GC_VMAP_WGHT, "GC_range", 1, {{0, {0.125f}}}, {}}};
  return recipe;
}

// The cases shrink, grow and repeat the layer, since stale content shows when less is written than
// before, and missing room when more is.
TEST(ForegroundLayerTest, ALayerClearedForReuseHoldsWhatAFreshOneHolds) {
  const struct {
    const char* name;
    gc::testing::LayerRecipe first;
    gc::testing::LayerRecipe second;
  } cases[] = {
      {"a smaller layer after a busy one", busyLayerRecipe(), smallLayerRecipe()},
      {"a busy layer after a smaller one", smallLayerRecipe(), busyLayerRecipe()},
      {"the same layer again", busyLayerRecipe(), busyLayerRecipe()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForegroundLayer reused = c.first.build();
    // The first content must be gone before fill adds the second, as adding goes on from what the
    // layer holds.
    reused.clearForReuse();
    c.second.fill(reused);
    const ForegroundLayer fresh = c.second.build();
    EXPECT_EQ(layerDumpText(reused), layerDumpText(fresh));
    // The busy layer holds an infinity and the small one does not, so the flag has to be cleared
    // along with the numbers.
    EXPECT_EQ(reused.holdsNonFinite(), fresh.holdsNonFinite());
    // The loop below indexes both lists by the same number, so a difference in size has to end the
    // test here.
    ASSERT_EQ(reused.maps().size(), fresh.maps().size());
    for (std::size_t m = 0; m < fresh.maps().size(); ++m) {
      EXPECT_EQ(reused.maps()[m].hasPointValues(), fresh.maps()[m].hasPointValues());
      EXPECT_EQ(pointValues(reused.maps()[m]), pointValues(fresh.maps()[m]));
    }
    // A copy is the layer, without the spare memory.
    const ForegroundLayer copy = reused;
    EXPECT_EQ(layerDumpText(copy), layerDumpText(fresh));
  }
}

}  // namespace
}  // namespace gc::modeler
