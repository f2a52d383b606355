// The OBJ writer: texture values per point and per seam corner, smooth
// normals, the material library line and the library itself.

#include "modeler/layer_recipe.h"
#include "modeler/obj_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "modeler/surface_colours.h"

namespace gc::modeler {
namespace {

using gc::testing::LayerRecipe;
using gc::testing::MapRecipe;
using ::testing::HasSubstr;
using ::testing::Not;

// The lines of an OBJ text that start with `keyword `, without it.
std::vector<std::string> linesOf(const std::string& text, const std::string& keyword) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(keyword + " ", 0) == 0) lines.push_back(line.substr(keyword.size() + 1));
  }
  return lines;
}

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> values;
  for (double value; in >> value;) values.push_back(value);
  return values;
}

// A roof of two quads meeting at the ridge 1–2 at a right angle, both on
// "GC_trunk"; the second quad gives ridge point 2 a value of its own (a
// seam) and point 5 has none. A link without a surface and a triangle on
// "GC_twig".
LayerRecipe roofLayer() {
  LayerRecipe layer;
  layer.points = {{0, 0, 0}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}, {0, 0, 2}, {1, 0, 2}, {0, -1, 0}};
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {0, 1, 2, 3}, {}});
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {1, 4, 5, 2}, {}});
  layer.polygons.push_back({GC_TYPE_FACE, std::nullopt, {0, 6}, {}});
  layer.polygons.push_back({GC_TYPE_FACE, "GC_twig", {0, 3, 6}, {}});
  MapRecipe branch{GC_VMAP_TXUV, "GC_branch", 2, {}, {{{1, 2}, {1.0f, 0.25f}}}};
  for (std::uint32_t p : {0u, 1u, 2u, 3u, 4u, 6u}) branch.points[p] = {0.25f * static_cast<float>(p), 0.5f};
  layer.maps = {branch};
  return layer;
}

TEST(ObjWriterTest, FacesNameTheirPointsTextureValuesAndNormals) {
  const LayerRecipe recipe = roofLayer();
  const std::string text = objText(recipe.build());
  const std::vector<std::string> textures = linesOf(text, "vt");
  const std::vector<std::string> normals = linesOf(text, "vn");
  ASSERT_EQ(linesOf(text, "v").size(), 7u);
  // Six point values, one seam value and the 0, 0 of point 5.
  EXPECT_EQ(textures, (std::vector<std::string>{"0 0.5", "0.25 0.5", "0.5 0.5", "0.75 0.5", "1 0.5", "1.5 0.5",
                                                "1 0.25", "0 0"}));
  ASSERT_EQ(normals.size(), 7u);
  EXPECT_EQ(linesOf(text, "f"), (std::vector<std::string>{"1/1/1 2/2/2 3/3/3 4/4/4", "2/2/2 5/5/5 6/8/6 3/7/3",
                                                          "1/1/1 4/4/4 7/6/7"}));
  EXPECT_EQ(linesOf(text, "l"), (std::vector<std::string>{"1 7"}));  // links name their points only

  // Smooth normals: straight up on the ridge, the face's own elsewhere on
  // the roof, unit length everywhere.
  const double half = 1.0 / std::sqrt(2.0);
  const std::array<std::array<double, 3>, 6> expected{{{0, half, -half},
                                                       {0, 1, 0},
                                                       {0, 1, 0},
                                                       {0, half, -half},
                                                       {0, half, half},
                                                       {0, half, half}}};
  for (std::size_t p = 0; p < 7; ++p) {
    SCOPED_TRACE(p);
    const std::vector<double> n = numbers(normals[p]);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0, 1e-6);
    if (p == 0 || p == 3) continue;  // the twig triangle shares them
    if (p < 6) {
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(n[k], expected[p][k], 1e-6);
    }
  }
}

TEST(ObjWriterTest, WithoutATextureMapFacesNameNormalsOnlyAndLinksAloneHaveNeither) {
  LayerRecipe faces = roofLayer();
  faces.maps.clear();
  const std::string withFaces = objText(faces.build());
  EXPECT_TRUE(linesOf(withFaces, "vt").empty());
  EXPECT_EQ(linesOf(withFaces, "f")[0], "1//1 2//2 3//3 4//4");

  LayerRecipe skeleton;
  skeleton.points = {{0, 0, 0}, {0, 1, 0}};
  skeleton.polygons.push_back({GC_TYPE_FACE, std::nullopt, {0, 1}, {}});
  const std::string links = objText(skeleton.build());
  EXPECT_TRUE(linesOf(links, "vn").empty());
  EXPECT_EQ(linesOf(links, "l"), (std::vector<std::string>{"1 2"}));
}

TEST(ObjWriterTest, TheLibraryIsNamedOnlyWhenGivenAndHoldsEveryMaterialUsed) {
  const ForegroundLayer layer = roofLayer().build();
  EXPECT_THAT(objText(layer), Not(HasSubstr("mtllib")));
  EXPECT_THAT(objText(layer), Not(HasSubstr("usemtl Default")));
  const std::string text = objText(layer, "tree.mtl");
  EXPECT_EQ(text.substr(text.find('\n') + 1, 15), "mtllib tree.mtl");
  EXPECT_EQ(linesOf(text, "usemtl"), (std::vector<std::string>{"Default", "GC_trunk", "GC_twig"}));

  const std::string library = objMaterialText(layer);
  EXPECT_EQ(linesOf(library, "newmtl"), linesOf(text, "usemtl"));
  const std::vector<std::string> colours = linesOf(library, "Kd");
  ASSERT_EQ(colours.size(), 3u);
  const char* surfaces[] = {"", "GC_trunk", "GC_twig"};
  for (std::size_t m = 0; m < 3; ++m) {
    SCOPED_TRACE(surfaces[m]);
    const std::vector<double> kd = numbers(colours[m]);
    const std::array<double, 3> linear = linearSurfaceColour(surfaces[m]);
    EXPECT_EQ(kd, std::vector<double>(linear.begin(), linear.end()));
  }
}

TEST(ObjWriterTest, TheLibraryAndThePicturesGoBesideTheObj) {
  const struct {
    const char* obj;
    const char* library;
    const char* leafPicture;
  } cases[] = {{"out/tree.obj", "out/tree.mtl", "out/tree_leaf.png"},
               {"TREE.OBJ", "TREE.mtl", "TREE_leaf.png"},
               {"tree", "tree.mtl", "tree_leaf.png"},
               {"tree.mtl", "tree.mtl.mtl", "tree_leaf.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.obj);
    EXPECT_EQ(objMaterialPath(c.obj), std::filesystem::path(c.library));
    EXPECT_EQ(picturesBeside(c.obj).leaf, std::filesystem::path(c.leafPicture));
  }
  EXPECT_EQ(picturesBeside("out/tree.obj").bark, std::filesystem::path("out/tree_bark.png"));
}

// The roof dressed: bark coordinates on its points (none on point 5, a seam
// value of their own on the second quad's ridge point 2) and a leaf card.
LayerRecipe dressedRoofLayer() {
  LayerRecipe layer = roofLayer();
  layer.points.insert(layer.points.end(), {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}});
  layer.polygons.push_back({GC_TYPE_FACE, "GC_leaf", {7, 8, 9, 10}, {}});
  MapRecipe bark{GC_VMAP_TXUV, "GC_bark_uv", 2, {}, {{{1, 2}, {9.0f, 9.0f}}}};
  for (std::uint32_t p : {0u, 1u, 2u, 3u, 4u, 6u}) bark.points[p] = {2.0f * static_cast<float>(p), 3.0f};
  MapRecipe leaf{GC_VMAP_TXUV, "GC_leaf_uv", 2, {{7, {0, 0}}, {8, {1, 0}}, {9, {1, 1}}, {10, {0, 1}}}, {}};
  layer.maps.push_back(bark);
  layer.maps.push_back(leaf);
  return layer;
}

// OBJ has one texture value a corner: on a dressed tree the tubes take the
// bark's (not "GC_branch") and the leaves their own.
TEST(ObjWriterTest, ADressedTreesFacesTakeTheBarksAndTheLeafsCoordinates) {
  const std::string text = objText(dressedRoofLayer().build());
  // Bark point values, its seam value, the leaf's point values, the 0, 0 of point 5.
  EXPECT_EQ(linesOf(text, "vt"), (std::vector<std::string>{"0 3", "2 3", "4 3", "6 3", "8 3", "12 3", "9 9", "0 0",
                                                           "1 0", "1 1", "0 1", "0 0"}));
  EXPECT_EQ(linesOf(text, "f"),
            (std::vector<std::string>{"1/1/1 2/2/2 3/3/3 4/4/4", "2/2/2 5/5/5 6/12/6 3/7/3", "1/1/1 4/4/4 7/6/7",
                                      "8/8/8 9/9/9 10/10/10 11/11/11"}));
  EXPECT_EQ(linesOf(text, "g"), (std::vector<std::string>{"GC_trunk", "GC_twig", "GC_leaf"}));
}

TEST(ObjWriterTest, ADressedTreesLibraryShowsTheLeafAndBarkPictures) {
  const ForegroundLayer layer = dressedRoofLayer().build();
  const std::string library = objMaterialText(layer, {"t_leaf.png", "t_bark.png"});
  EXPECT_EQ(linesOf(library, "newmtl"), (std::vector<std::string>{"Default", "GC_trunk", "GC_twig", "GC_leaf"}));
  // The links without a surface have no faces to show bark on.
  EXPECT_EQ(linesOf(library, "map_Kd"), (std::vector<std::string>{"t_bark.png", "t_bark.png", "t_leaf.png"}));
  EXPECT_EQ(linesOf(library, "map_d"), (std::vector<std::string>{"t_leaf.png"}));
  const std::vector<std::string> colours = linesOf(library, "Kd");
  ASSERT_EQ(colours.size(), 4u);
  const std::array<double, 3> grey = linearSurfaceColour("");
  const std::array<double, 3> twig = barkPictureTint("GC_twig");
  EXPECT_EQ(numbers(colours[0]), std::vector<double>(grey.begin(), grey.end()));
  EXPECT_EQ(numbers(colours[1]), (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(numbers(colours[2]), std::vector<double>(twig.begin(), twig.end()));
  EXPECT_EQ(numbers(colours[3]), (std::vector<double>{1, 1, 1}));

  // Without pictures (an .obj on standard output has no files beside it),
  // the materials keep the surfaces' colours.
  const std::string plain = objMaterialText(layer);
  EXPECT_THAT(plain, Not(HasSubstr("map_")));
  EXPECT_EQ(linesOf(plain, "Kd")[1], linesOf(objMaterialText(roofLayer().build()), "Kd")[1]);
}

TEST(SurfaceColoursTest, TheTreesSurfacesHaveColoursOfTheirOwn) {
  const std::array<float, 3> trunk = surfaceColour("GC_trunk");
  const std::array<float, 3> root = surfaceColour("GC_root");
  const std::array<float, 3> twig = surfaceColour("GC_twig");
  const std::array<float, 3> other = surfaceColour("Bark");
  EXPECT_NE(trunk, root);
  EXPECT_NE(trunk, twig);
  EXPECT_NE(root, twig);
  EXPECT_EQ(other, surfaceColour(""));
  EXPECT_GT(twig[1], twig[0]);  // green
  // Linear values: darker than the sRGB ones, the same order.
  const std::array<double, 3> linear = linearSurfaceColour("GC_trunk");
  for (std::size_t k = 0; k < 3; ++k) EXPECT_LT(linear[k], trunk[k]);
  EXPECT_NEAR(linearSurfaceColour("")[0], std::pow((other[0] + 0.055) / 1.055, 2.4), 1e-4);
}

}  // namespace
}  // namespace gc::modeler
