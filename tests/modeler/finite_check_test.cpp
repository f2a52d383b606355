/*
 * Tests that a number which is not finite, or too large for a float, is found in a foreground
 * layer and described, and that it keeps a build out of the host. The search is tested on small
 * recipes spoiled one case at a time. The refusal is tested with the fake tool, which passes a NaN
 * from the background on to the host. Where a plug-in path is configured, the real module also has
 * to grow finite trees from degenerate crowns.
 */
#include "modeler/finite_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "modeler/fake_tool_module.h"
#include "modeler/layer_recipe.h"
#include "modeler/tool_session.h"

namespace gc::modeler {
namespace {

using ::testing::HasSubstr;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each map holds a single value, the first at point 1 and the second at point 1 of polygon 0, so a
// case can spoil exactly one place. The -0.0 shows that negative zero counts as finite and prints
// as -0.
gc::testing::LayerRecipe twoPointLayer() {
  gc::testing::LayerRecipe layer;
  layer.points = {{0.0, 1.0, 0.0}, {1.0, 2.0, -0.0}};
  layer.polygons = {{GC_TYPE_FACE, std::nullopt, {0, 1}, {}}};
  layer.maps.push_back({GC_VMAP_WGHT, "GC_range", 1, {{1, {0.5f}}}, {}});
  layer.maps.push_back({GC_VMAP_TXUV, "GC_branch", 2, {}, {{{0, 1}, {0.25f, 1.0f}}}});
  return layer;
}

// Two answers have to agree for each case: the flag the layer carries and the text of the search.
TEST(FiniteCheckTest, NamesTheFirstNumberThatIsNotFinite) {
  struct Case {
    const char* name;
    void (*spoil)(gc::testing::LayerRecipe&);
    const char* expected;  // null: every number is finite
  };
  const Case cases[] = {
      {"finite, negative zero included", [](gc::testing::LayerRecipe&) {}, nullptr},
      {"NaN coordinate", [](gc::testing::LayerRecipe& l) { l.points[1][1] = kNaN; }, "point 1 is (1, nan, -0)"},
      {"infinite coordinate", [](gc::testing::LayerRecipe& l) { l.points[0][2] = -kInfinity; }, "point 0 is (0, 1, -inf)"},
      {"points before maps",
       [](gc::testing::LayerRecipe& l) {
         // Both a point and a map value are spoiled here, and the expected text names the point,
         // which fixes the order of the search.
         l.points[1][0] = kInfinity;
         l.maps[0].points[1] = {std::numeric_limits<float>::quiet_NaN()};
       },
       "point 1 is (inf, 2, -0)"},
      {"coordinates that round to the float maximum",
       [](gc::testing::LayerRecipe& l) {
         // The second coordinate is the last double short of halfway between the largest float and
         // 2 to the power 128, so it still rounds to the largest float.
         l.points[0] = {std::numeric_limits<float>::max(), -0x1.fffffefffffffp+127, 0.0};
       },
       nullptr},
      {"a coordinate that rounds to a float infinity",
       [](gc::testing::LayerRecipe& l) { l.points[1][2] = -0x1.ffffffp+127; },
       "point 1 is (1, 2, -3.4028235677973366e+38), beyond single precision"},
      {"a coordinate far beyond single precision",
       [](gc::testing::LayerRecipe& l) { l.points[0][0] = 1e40; },
       "point 0 is (1e+40, 1, 0), beyond single precision"},
      {"point value of a map",
       [](gc::testing::LayerRecipe& l) { l.maps[0].points[1] = {std::numeric_limits<float>::infinity()}; },
       "vertex map \"GC_range\" holds (inf) at point 1"},
      {"corner value of a map",
       [](gc::testing::LayerRecipe& l) { l.maps[1].corners[{0, 1}][1] = std::numeric_limits<float>::quiet_NaN(); },
       "vertex map \"GC_branch\" holds (0.25, nan) at point 1 of polygon 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gc::testing::LayerRecipe recipe = twoPointLayer();
    c.spoil(recipe);
    const ForegroundLayer layer = recipe.build();
    EXPECT_EQ(layer.holdsNonFinite(), c.expected != nullptr);
    const std::optional<std::string> problem = findNonFinite(layer);
    if (c.expected) {
      // Comparing an empty optional with a text is simply unequal, so a missed problem fails here
      // without a dereference.
      EXPECT_EQ(problem, c.expected);
    } else {
      EXPECT_EQ(problem, std::nullopt);
    }
  }
}

// The limit is where a float conversion, as the writers make it, becomes infinite.
TEST(FiniteCheckTest, SinglePrecisionEndsWhereAFloatBecomesInfinite) {
  // From the limit outwards: the largest float, the last double that rounds down to it, the exact
  // midpoint, which ties to even and so becomes infinite, and a value far beyond. The first two
  // fit, the last two do not.
  const double edges[] = {std::numeric_limits<float>::max(), 0x1.fffffefffffffp+127, 0x1.ffffffp+127, 1e39};
  for (const double edge : edges) {
    for (const double value : {edge, -edge}) {
      SCOPED_TRACE(value);
      EXPECT_EQ(fitsSinglePrecision(value), std::isfinite(static_cast<float>(value)));
    }
  }
  EXPECT_FALSE(fitsSinglePrecision(kNaN));
  EXPECT_FALSE(fitsSinglePrecision(kInfinity));
}

// Only the middle point varies. The fake tool adds points in polygon order, so it is also point 1
// in the foreground and in the error text.
BackgroundLayer triangle(float x, float y, float z) {
  BackgroundLayer layer;
  layer.points = {{0, 1, 0}, {x, y, z}, {0, 1, 1}};
  layer.polygons = {{GC_TYPE_FACE, {0, 1, 2}}};
  return layer;
}

TEST(FiniteCheckTest, TheSessionRefusesABuildThatAddsANonFinitePointAndKeepsTheLastGoodOne) {
  // The fake tool is shared by the whole test program, so knobs and state left by another test
  // must go before the module is attached.
  testing::fakeTool().reset();
  std::ostringstream messages;
  Host host({&messages, &messages, false});
  const LoadedModule module = LoadedModule::attach(testing::fakeToolDescriptor(), "fake.p");
  host.background() = {triangle(1, 1, 0)};
  ToolSession session(host, module);
  // This is the fake tool's count control. The edit serves only to request a build; the number
  // does not affect the copied geometry.
  session.edit(32770, std::int32_t{3});
  ASSERT_TRUE(session.lastBuild()->accepted);
  // A copy, not a reference, so it still holds the accepted build after the next one is tried.
  const ForegroundLayer good = host.foreground();

  // The fake tool copies the background, so a NaN there reaches the host.
  host.background() = {triangle(1, std::numeric_limits<float>::quiet_NaN(), 0)};
  session.edit(32770, std::int32_t{4});
  ASSERT_FALSE(session.lastBuild()->accepted);
  EXPECT_EQ(session.lastBuild()->error, "the tool added a number that is not finite: point 1 is (1, nan, 0)");
  EXPECT_EQ(host.foreground().points(), good.points());
}

#ifdef GC_PLUGIN_PATH
// Crowns a user can model by accident; each must grow a tree of finite
// numbers in every render type.
TEST(DegenerateCrownTest, GrowsWithoutNaNInEveryRenderType) {
  // Faces index into points and may repeat an index: {0, 0, 0} is a triangle with all its corners
  // in one place.
  struct Crown {
    const char* name;
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<std::uint32_t>> faces;
  };
  // Most of these have no area, so the cross product of two edges is zero and normalising it would
  // divide zero by zero. The crown on the ground has an area but no height, and the last one mixes
  // a usable triangle with useless ones.
  const std::vector<Crown> crowns = {
      {"collinear triangle", {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}}, {{0, 1, 2}}},
      {"one point three times: a zero normal", {{1, 2, 1}}, {{0, 0, 0}}},
      {"zero-area quad", {{0, 2, 0}, {1, 2, 0}}, {{0, 1, 1, 0}}},
      {"vertical sliver", {{0, 1, 0}, {0, 3, 0}, {0, 2, 0}}, {{0, 1, 2}}},
      {"flat on the ground", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}}},
      {"a sound triangle among degenerate ones",
       {{0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {0, 2, 1}, {3, 3, 3}},
       {{0, 1, 2}, {4, 4, 4}, {0, 1, 3}, {0, 0, 1}}},
  };
  std::ostringstream messages;
  const LoadedModule module = LoadedModule::open(GC_PLUGIN_PATH);
  for (const Crown& crown : crowns) {
    for (const std::int32_t renderType : {0, 1, 2}) {
      SCOPED_TRACE(std::string(crown.name) + ", render type " + std::to_string(renderType));
      // A new host and session for each combination, so a foreground left by an earlier build
      // cannot pass for this one's.
      Host host({&messages, &messages, false});
      BackgroundLayer layer;
      layer.points = crown.points;
      for (const auto& face : crown.faces) layer.polygons.push_back({GC_TYPE_FACE, face});
      host.background() = {layer};
      ToolSession session(host, module);
      // This comes before the sets, since defaults applied later would overwrite them.
      session.event(1);                      // defaults
      session.set(32770, std::int32_t{40});  // branches
      session.set(32823, std::int32_t{5});   // twigs of random direction
      session.set(32792, renderType);        // asks for a build
      const std::optional<BuildOutcome> outcome = session.poll();
      // Without a requested build there is no outcome, and the lines below would dereference an
      // empty optional.
      ASSERT_TRUE(outcome);
      EXPECT_TRUE(outcome->accepted) << outcome->error;
      EXPECT_EQ(findNonFinite(host.foreground()), std::nullopt);
      // A layer without points would pass the finite check with nothing tested.
      EXPECT_FALSE(host.foreground().points().empty());
    }
  }
}
#endif

}  // namespace
}  // namespace gc::modeler
