// The flat polygons kept from one growth to the next: a polygon changed in
// any bit is laid flat again, and growths after a changed crown are those
// of a fresh start.

#include "growth/flat_polygon_cache.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "growth/paths_report.h"
#include "growth_test_support.h"

namespace gc::testing {
namespace {

// What a draw reads of a flat polygon, and the point a seeded draw gives.
void expectSameFlat(const FlatPolygon& kept, const FlatPolygon& fresh, const std::string& name) {
  EXPECT_EQ(kept.usable, fresh.usable) << name;
  EXPECT_EQ(kept.local, fresh.local) << name;
  EXPECT_EQ(kept.origin, fresh.origin) << name;
  EXPECT_EQ(kept.minX, fresh.minX) << name;
  EXPECT_EQ(kept.maxX, fresh.maxX) << name;
  RandomSource a(7);
  RandomSource b(7);
  EXPECT_EQ(randomPointOn(kept, a), randomPointOn(fresh, b)) << name;
}

TEST(FlatPolygonCache, APolygonChangedInAnyBitIsLaidFlatAgain) {
  const struct {
    const char* name;
    std::function<void(SourcePolygon&)> change;
  } cases[] = {
      {"unchanged", [](SourcePolygon&) {}},
      {"a vertex one ulp away", [](SourcePolygon& p) { p.vertices[2].x = std::nextafter(p.vertices[2].x, 9.0); }},
      {"the normal turned", [](SourcePolygon& p) { p.normal = {0, 0, 1}; }},
      {"a zero vertex component made negative zero", [](SourcePolygon& p) { p.vertices[1].z = -0.0; }},
      {"a vertex more", [](SourcePolygon& p) { fillPolygon(p, {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 3}}, p.normal); }},
      {"the vertices gone", [](SourcePolygon& p) { p.vertices.reset(); }},
      {"too few vertices counted", [](SourcePolygon& p) { p.vertexCount = 2; }},
  };
  for (const auto& c : cases) {
    SourcePolygon polygons[2];
    fillPolygon(polygons[0], {{5, 5, 5}, {6, 5, 5}, {6, 6, 5}}, {0, 0, 1});
    fillPolygon(polygons[1], {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}}, {0, 1, 0});
    FlatPolygonCache cache;
    cache.resize(2);
    cache.flat(polygons, 1);
    c.change(polygons[1]);
    expectSameFlat(cache.flat(polygons, 1), flattenPolygon(polygons[1]), c.name);
    expectSameFlat(cache.flat(polygons, 0), flattenPolygon(polygons[0]), std::string(c.name) + ": the other polygon");
  }
}

// Growths on one crown, then another, then the first again, each through the
// flat polygons the one before kept, give the paths of a fresh start.
TEST(FlatPolygonCache, GrowthsAfterTheCrownChangedAreThoseOfAFreshStart) {
  const auto crown = [](const char* name) {
    auto mesh = std::make_unique<FakeMesh>();
    loadObjCrown(std::filesystem::path(GC_SOURCE_DIR) / "samples" / name, *mesh);
    return mesh;
  };
  const auto paths = [](FakeMesh& mesh, LastGrowth& last) {
    ToolInstance instance = kDefaultToolInstance;
    captureBackground(mesh, instance, last);
    RandomSource generator(1);
    EXPECT_EQ(growInto(last, instance, generator), 0);
    return pathsReport(last.branches, instance.backgroundTop, generator.state());
  };
  const auto round = crown("round.obj");
  const auto tall = crown("tall.obj");
  LastGrowth kept;
  for (FakeMesh* mesh : {round.get(), tall.get(), round.get(), round.get()}) {
    LastGrowth fresh;
    EXPECT_EQ(paths(*mesh, kept), paths(*mesh, fresh));
  }
}

}  // namespace
}  // namespace gc::testing
