// The refinement of subdivision patches for export: faces per patch with the
// patch's surface and tags, points rounded within the cage, texture values
// that stay inside their patch and keep the seam, point maps interpolated
// where the cage has values, other polygons carried over, and refusals.

#include "modeler/layer_recipe.h"
#include "modeler/subdivision.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "modeler/modeler_error.h"

namespace gc::modeler {
namespace {

using gc::testing::LayerRecipe;
using gc::testing::MapRecipe;
using gc::testing::PolygonSpec;

constexpr double kHalfWidth = 0.5;
constexpr std::size_t kTubeQuads = 8;  // two rings of quads
constexpr std::size_t kCapTriangles = 4;
constexpr std::uint32_t kApex = 12;
// The copies of the face's and the line's points, after the refined ones.
constexpr std::size_t kCarriedPoints = 4;

// A tube as the tree's tube writer makes it: three square rings at y = 0, 1
// and 2 joined by patches on "GC_trunk", open at the foot and closed by a
// pyramid at the top; the texture runs round (u) and along (v) with the seam
// mended by per-polygon values; "GC_thick" on every point, "GC_vectors" only
// from the second ring up. After the patches: a face and a line, which stay
// as they are.
LayerRecipe tube() {
  LayerRecipe recipe;
  const double corners[4][2] = {
      {kHalfWidth, kHalfWidth}, {-kHalfWidth, kHalfWidth}, {-kHalfWidth, -kHalfWidth}, {kHalfWidth, -kHalfWidth}};
  MapRecipe uv{GC_VMAP_TXUV, "GC_branch", 2, {}, {}};
  MapRecipe thick{GC_VMAP_WGHT, "GC_thick", 1, {}, {}};
  MapRecipe vectors{GC_VMAP_GCVT, "GC_vectors", 3, {}, {}};
  for (int ring = 0; ring < 3; ++ring) {
    for (int c = 0; c < 4; ++c) {
      const auto point = static_cast<std::uint32_t>(recipe.points.size());
      recipe.points.push_back({corners[c][0], static_cast<double>(ring), corners[c][1]});
      uv.points[point] = {static_cast<float>(c) * 0.25f, static_cast<float>(ring) * 0.5f};
      thick.points[point] = {1.0f - static_cast<float>(ring) * 0.25f - static_cast<float>(c) * 0.01f};
      if (ring > 0) vectors.points[point] = {0.0f, 1.0f, 0.0f};
    }
  }
  for (std::uint32_t ring = 0; ring < 2; ++ring) {
    for (std::uint32_t c = 0; c < 4; ++c) {
      const std::uint32_t j = (c + 1) % 4;
      recipe.polygons.push_back(
          {GC_TYPE_PTCH, "GC_trunk", {4 * ring + c, 4 * ring + j, 4 * ring + 4 + j, 4 * ring + 4 + c}, {{GC_TYPE_COLR, "Brown"}}});
    }
    // The quad from corner 3 back to corner 0 closes the texture at u = 1.
    const auto seam = static_cast<std::uint32_t>(recipe.polygons.size() - 1);
    uv.corners[{seam, 4 * ring}] = {1.0f, static_cast<float>(ring) * 0.5f};
    uv.corners[{seam, 4 * ring + 4}] = {1.0f, static_cast<float>(ring + 1) * 0.5f};
  }
  recipe.points.push_back({0.0, 2.5, 0.0});  // the apex
  uv.points[kApex] = {0.5f, 1.25f};
  thick.points[kApex] = {0.0f};
  vectors.points[kApex] = {0.0f, 1.0f, 0.0f};
  for (std::uint32_t c = 0; c < 4; ++c) {
    recipe.polygons.push_back({GC_TYPE_PTCH, "GC_trunk", {8 + c, 8 + (c + 1) % 4, kApex}, {}});
  }
  // A face of its own points and a line from the tube's foot.
  for (const auto& p : {std::array{3.0, 0.0, 0.0}, std::array{4.0, 0.0, 0.0}, std::array{3.0, 1.0, 0.0}}) {
    recipe.points.push_back(p);
  }
  recipe.polygons.push_back({GC_TYPE_FACE, "GC_twig", {13, 14, 15}, {{GC_TYPE_COLR, "Blue"}}});
  uv.points[13] = {0.0f, 0.0f};
  uv.points[14] = {1.0f, 0.0f};
  uv.points[15] = {0.0f, 1.0f};
  uv.corners[{static_cast<std::uint32_t>(recipe.polygons.size() - 1), 13}] = {0.5f, 0.5f};
  recipe.polygons.push_back({GC_TYPE_FACE, std::nullopt, {0, 13}, {}});
  recipe.maps = {uv, thick, vectors};
  return recipe;
}

std::size_t refinedPatchFaces(int levels) {
  std::size_t quads = kTubeQuads;
  std::size_t triangles = kCapTriangles;
  for (int level = 0; level < levels; ++level) {
    quads = 4 * quads + 3 * triangles;
    triangles = 0;
  }
  return quads;
}

const VertexMap& mapNamed(const ForegroundLayer& layer, const std::string& name) {
  for (const VertexMap& map : layer.maps()) {
    if (map.name == name) return map;
  }
  throw std::runtime_error("no map " + name);
}

// The texture value as the writers read it: the polygon's own, else the point's.
std::array<float, 2> uvOf(const ForegroundLayer& layer, std::uint32_t polygon, std::uint32_t point) {
  const VertexMap& map = mapNamed(layer, "GC_branch");
  const CornerValue* corner = map.corner(polygon, point);
  const std::span<const float> values = corner ? map.values(*corner) : map.point(point);
  EXPECT_EQ(values.size(), 2u);
  return {values[0], values[1]};
}

// The refined faces of each patch, in the patches' order.
std::size_t patchOfFace(std::size_t face, int levels) {
  const std::size_t perQuad = std::size_t{1} << (2 * levels);
  const std::size_t perTriangle = 3 * (perQuad / 4);
  return face < kTubeQuads * perQuad ? face / perQuad : kTubeQuads + (face - kTubeQuads * perQuad) / perTriangle;
}

TEST(Subdivision, EveryPatchBecomesFacesOfItsSurfaceAndTagsAndOtherPolygonsStay) {
  const ForegroundLayer cage = tube().build();
  for (int levels = 1; levels <= kMaxSubdivisionLevel; ++levels) {
    SCOPED_TRACE(levels);
    const ForegroundLayer refined = subdividedLayer(cage, levels);
    const std::size_t faces = refinedPatchFaces(levels);
    ASSERT_EQ(refined.polygons().size(), faces + 2);
    for (std::size_t f = 0; f < faces; ++f) {
      const PolygonRecord& polygon = refined.polygons()[f];
      ASSERT_EQ(polygon.type, GC_TYPE_FACE);
      ASSERT_EQ(polygon.pointCount, 4u);
      ASSERT_EQ(*refined.surfaceOf(f), "GC_trunk");
      const std::span<const PolygonTag> tags = refined.tagsOf(static_cast<std::uint32_t>(f));
      if (patchOfFace(f, levels) < kTubeQuads) {
        ASSERT_EQ(tags.size(), 1u);
        ASSERT_EQ(refined.name(tags[0].value), "Brown");
      } else {
        ASSERT_TRUE(tags.empty());
      }
    }
    EXPECT_GT(refined.points().size(), cage.points().size());

    // The face and the line keep their type, surface, tag, points and maps.
    const auto face = static_cast<std::uint32_t>(faces);
    EXPECT_EQ(refined.polygons()[face].type, GC_TYPE_FACE);
    EXPECT_EQ(*refined.surfaceOf(face), "GC_twig");
    ASSERT_EQ(refined.tagsOf(face).size(), 1u);
    EXPECT_EQ(refined.name(refined.tagsOf(face)[0].value), "Blue");
    const std::span<const std::uint32_t> facePoints = refined.pointsOf(face);
    ASSERT_EQ(facePoints.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(refined.points()[facePoints[k]], cage.points()[13 + k]);
    EXPECT_EQ(uvOf(refined, face, facePoints[0]), (std::array{0.5f, 0.5f}));
    EXPECT_EQ(uvOf(refined, face, facePoints[1]), (std::array{1.0f, 0.0f}));
    EXPECT_EQ(mapNamed(refined, "GC_thick").point(facePoints[0]).size(), 0u);

    const std::span<const std::uint32_t> line = refined.pointsOf(face + 1);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(refined.surfaceOf(face + 1), nullptr);
    EXPECT_EQ(refined.points()[line[0]], cage.points()[0]);
    EXPECT_EQ(line[1], facePoints[0]);  // one copy of a point for all its polygons
    EXPECT_EQ(mapNamed(refined, "GC_thick").point(line[0])[0], 1.0f);
  }
}

TEST(Subdivision, RefinedPointsRoundTheTubeWithinTheCage) {
  const ForegroundLayer cage = tube().build();
  const ForegroundLayer refined = subdividedLayer(cage, 2);
  EXPECT_FALSE(refined.holdsNonFinite());
  const double cornerDistance = kHalfWidth * std::sqrt(2.0);
  double nearest = cornerDistance;
  bool footStaysOpen = false;
  for (std::size_t p = 0; p + kCarriedPoints < refined.points().size(); ++p) {
    const auto& [x, y, z] = refined.points()[p];
    ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
    ASSERT_GE(y, 0.0);
    ASSERT_LE(y, 2.5);
    const double fromAxis = std::hypot(x, z);
    ASSERT_LE(fromAxis, cornerDistance + 1e-12);
    nearest = std::min(nearest, fromAxis);
    if (y == 0.0) footStaysOpen = true;
  }
  // A square tube would keep every point at its corners' distance.
  EXPECT_LT(nearest, 0.8 * cornerDistance);
  EXPECT_TRUE(footStaysOpen);
}

TEST(Subdivision, TextureValuesStayWithinTheirPatchAndKeepTheSeam) {
  const ForegroundLayer cage = tube().build();
  for (int levels : {1, 3}) {
    SCOPED_TRACE(levels);
    const ForegroundLayer refined = subdividedLayer(cage, levels);
    bool seamKept = false;
    for (std::size_t f = 0; f < refinedPatchFaces(levels); ++f) {
      const auto patch = static_cast<std::uint32_t>(patchOfFace(f, levels));
      std::array<float, 2> low{1e9f, 1e9f};
      std::array<float, 2> high{-1e9f, -1e9f};
      for (std::uint32_t point : cage.pointsOf(patch)) {
        const std::array<float, 2> uv = uvOf(cage, patch, point);
        for (std::size_t k = 0; k < 2; ++k) {
          low[k] = std::min(low[k], uv[k]);
          high[k] = std::max(high[k], uv[k]);
        }
      }
      for (std::uint32_t point : refined.pointsOf(f)) {
        const std::array<float, 2> uv = uvOf(refined, static_cast<std::uint32_t>(f), point);
        for (std::size_t k = 0; k < 2; ++k) {
          ASSERT_GE(uv[k], low[k] - 1e-6f) << "face " << f << " of patch " << patch;
          ASSERT_LE(uv[k], high[k] + 1e-6f) << "face " << f << " of patch " << patch;
        }
        if (uv[0] == 1.0f) seamKept = true;
      }
    }
    EXPECT_TRUE(seamKept);
  }
}

TEST(Subdivision, PointMapsInterpolateWhereTheCageHasValues) {
  const ForegroundLayer refined = subdividedLayer(tube().build(), 2);
  const VertexMap& thick = mapNamed(refined, "GC_thick");
  const VertexMap& vectors = mapNamed(refined, "GC_vectors");
  std::size_t withVectors = 0;
  const std::size_t points = refined.points().size() - kCarriedPoints;
  for (std::size_t p = 0; p < points; ++p) {
    ASSERT_EQ(thick.point(p).size(), 1u) << p;
    ASSERT_GE(thick.point(p)[0], 0.0f);
    ASSERT_LE(thick.point(p)[0], 1.0f);
    const double y = refined.points()[p][1];
    // The open foot's ring had no vectors, the rings from y = 1 up had.
    if (y == 0.0) {
      ASSERT_FALSE(vectors.hasPoint(p)) << p;
    }
    if (y >= 1.0) {
      ASSERT_EQ(vectors.point(p).size(), 3u) << p;
      EXPECT_FLOAT_EQ(vectors.point(p)[1], 1.0f);
    }
    if (vectors.hasPoint(p)) ++withVectors;
  }
  EXPECT_GT(withVectors, 0u);
  EXPECT_LT(withVectors, points);
}

TEST(Subdivision, RefusesLevelsOutsideItsRangeAndPatchesOfMissingPoints) {
  LayerRecipe missing = tube();
  missing.polygons[2].points[1] = 99;
  const struct {
    LayerRecipe layer;
    int levels;
    const char* message;
  } cases[] = {
      {tube(), 0, "subdivision level 0 is not between 1 and 4"},
      {tube(), kMaxSubdivisionLevel + 1, "subdivision level 5 is not between 1 and 4"},
      {missing, 2, "polygon 2 names point 99, which the layer lacks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      subdividedLayer(c.layer.build(), c.levels);
      ADD_FAILURE() << "not refused";
    } catch (const ModelerError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace gc::modeler
