// The native object writer: the bytes of a small layer, the two index forms,
// refusals, and a read back through assimp.

#include "modeler/layer_recipe.h"
#include "modeler/lwo2_writer.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modeler/crown_reader.h"
#include "modeler/modeler_error.h"
#include "modeler/polygon_normal.h"

namespace gc::modeler {
namespace {

using gc::testing::LayerRecipe;
using gc::testing::MapRecipe;

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// A triangle and a patch with surfaces and colour tags, a two-point link
// without a surface, a weight map, a texture map with a per-polygon value and
// a vector map.
LayerRecipe smallLayer() {
  LayerRecipe layer;
  layer.points = {{0.0, 0.0, 0.0}, {1.0, 2.0, 3.0}, {-1.0, 0.5, 0.0}};
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {0, 1, 2}, {{GC_TYPE_COLR, "Brown"}}});
  layer.polygons.push_back({GC_TYPE_FACE, std::nullopt, {0, 1}, {}});
  layer.polygons.push_back({GC_TYPE_PTCH, "GC_twig", {2, 1, 0}, {{GC_TYPE_COLR, "Blue"}}});
  MapRecipe range{GC_VMAP_WGHT, "GC_range", 1, {{0, {0.5f}}}, {}};
  MapRecipe branch{GC_VMAP_TXUV, "GC_branch", 2, {{1, {0.25f, 1.0f}}}, {{{2, 0}, {1.0f, 0.5f}}}};
  MapRecipe vectors{GC_VMAP_GCVT, "GC_vectors", 3, {{1, {0.5f, 0.0f, 1.0f}}}, {}};
  layer.maps = {range, branch, vectors};
  return layer;
}

TEST(Lwo2WriterTest, SmallLayerGivesTheseBytes) {
  const std::vector<std::string> chunks{
      // FORM, length 0x20a (530 − 8), LWO2
      "464f524d0000020a" "4c574f32",
      // TAGS: surfaces in order of use ("Default" for the link), then the
      // colour values; "GC_trunk" and "Blue" get a second null, "Default"
      // and "GC_twig" none
      "5441475300000026" "47435f7472756e6b0000" "44656661756c7400" "47435f7477696700" "42726f776e00" "426c75650000",
      // LAYR: number 0, flags 0, pivot 0, empty name
      "4c41595200000012" "0000" "0000" "000000000000000000000000" "0000",
      // PNTS: three float points, z mirrored (0 stays +0)
      "504e545300000024" "000000000000000000000000" "3f80000040000000c0400000" "bf8000003f00000000000000",
      // BBOX: (−1, 0, −3) to (1, 2, 0)
      "42424f5800000018" "bf80000000000000c0400000" "3f8000004000000000000000",
      // VMAP WGHT "GC_range": point 0 = 0.5
      "564d415000000016" "57474854" "0001" "47435f72616e67650000" "0000" "3f000000",
      // VMAP TXUV "GC_branch": point 1 = (0.25, 1)
      "564d41500000001a" "54585556" "0002" "47435f6272616e636800" "0001" "3e800000" "3f800000",
      // VMAP GCVT "GC_vectors": point 1 = (0.5, 0, −1), z mirrored
      "564d415000000020" "47435654" "0003" "47435f766563746f72730000" "0001" "3f000000" "00000000" "bf800000",
      // POLS FACE: the triangle, its points reversed to face out again, and
      // the two-point link as it was
      "504f4c5300000012" "46414345" "0003" "000200010000" "0002" "00000001",
      // PTAG SURF: polygon 0 on tag 0, polygon 1 on tag 1
      "505441470000000c" "53555246" "0000" "0000" "0001" "0001",
      // PTAG COLR: polygon 0 "Brown"
      "5054414700000008" "434f4c52" "0000" "0003",
      // POLS PTCH: the patch, reversed, polygon 0 of its own run
      "504f4c530000000c" "50544348" "0003" "000000010002",
      "5054414700000008" "53555246" "0000" "0002",
      "5054414700000008" "434f4c52" "0000" "0004",
      // VMAD TXUV "GC_branch": point 0 in polygon 0 of the run = (1, 0.5)
      "564d41440000001c" "54585556" "0002" "47435f6272616e636800" "0000" "0000" "3f800000" "3f000000",
      // SURF per surface: name, empty source, COLR sub-chunk (2-byte length):
      // bark, light grey, green
      "5355524600000020" "47435f7472756e6b0000" "0000" "434f4c52000e" "3ee666663e99999a3e3851ec" "0000",
      "535552460000001e" "44656661756c7400" "0000" "434f4c52000e" "3f47ae143f47ae143f47ae14" "0000",
      "535552460000001e" "47435f7477696700" "0000" "434f4c52000e" "3eb333333f0000003e4ccccd" "0000",
  };
  std::string expected;
  for (const std::string& chunk : chunks) expected += chunk;
  EXPECT_EQ(hex(lwo2Bytes(smallLayer().build())), expected);
}

TEST(Lwo2WriterTest, IndicesFromFF00OnTakeFourBytes) {
  LayerRecipe layer;
  layer.points.resize(0xFF01);
  layer.polygons.push_back({GC_TYPE_FACE, "GC_trunk", {0xFEFF, 0xFF00}, {}});
  layer.maps.push_back({GC_VMAP_WGHT, "GC_thick", 1, {{0xFEFF, {1.0f}}, {0xFF00, {2.0f}}}, {}});
  const std::string bytes = hex(lwo2Bytes(layer.build()));
  // Two bytes for 0xFEFF, four with 0xFF on top for 0xFF00.
  EXPECT_NE(bytes.find("504f4c530000000c" "46414345" "0002" "feff" "ff00ff00"), std::string::npos);
  EXPECT_NE(bytes.find("0000" "feff" "3f800000" "ff00ff00" "40000000"), std::string::npos);
}

TEST(Lwo2WriterTest, LayersItCannotStoreAreRefused) {
  LayerRecipe tooLong = smallLayer();
  tooLong.polygons[0].points.assign(1024, 0);
  LayerRecipe missingPoint = smallLayer();
  missingPoint.polygons[1].points = {0, 3};
  LayerRecipe missingMapPoint = smallLayer();
  missingMapPoint.maps[0].points[7] = {1.0f};
  LayerRecipe missingPolygon = smallLayer();
  missingPolygon.maps[1].corners[{3, 0}] = {1.0f, 1.0f};
  for (const LayerRecipe* layer : {&tooLong, &missingPoint, &missingMapPoint, &missingPolygon}) {
    EXPECT_THROW(lwo2Bytes(layer->build()), ModelerError);
  }
  LayerRecipe longest = smallLayer();
  longest.polygons[0].points.assign(1023, 0);
  EXPECT_NO_THROW(lwo2Bytes(longest.build()));
}

class Lwo2FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("lwo2_writer_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
};

TEST_F(Lwo2FileTest, AFailedWriteNamesTheFileAndLeavesNothing) {
  LayerRecipe layer = smallLayer();
  layer.polygons[0].points.assign(1024, 0);
  const auto path = folder / "tree.lwo";
  try {
    writeLwo2(path, layer.build());
    FAIL() << "no error";
  } catch (const ModelerError& e) {
    EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("1023"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(Lwo2FileTest, AssimpReadsBackEveryFaceAndPatchWhereTheLayerHasItFacingOut) {
  // A tube of two rings around the y axis, off the origin in z: four quads
  // facing away from the axis and a bottom cap facing down, on two surfaces,
  // with a texture seam. The file holds z mirrored and the faces reversed;
  // assimp, which honours the format's frame, must give back the layer's own
  // places and facings. (A layer mixing polygon types needs one POLS chunk
  // per type; assimp keeps only the last of them, so each type is read on
  // its own here.)
  constexpr double kCentreZ = -6.0;
  for (GCTypeCode type : {GC_TYPE_FACE, GC_TYPE_PTCH}) {
    LayerRecipe layer;
    for (int ring = 0; ring < 2; ++ring) {
      for (int k = 0; k < 4; ++k) {
        layer.points.push_back({k == 1 || k == 2 ? -0.1 : 0.1, ring * 1.0, kCentreZ + (k < 2 ? 0.1 : -0.1)});
      }
    }
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      const auto u = static_cast<std::uint32_t>(i);
      const auto v = static_cast<std::uint32_t>(j);
      layer.polygons.push_back({type, "GC_trunk", {v, u, 4 + u, 4 + v}, {{GC_TYPE_COLR, "Brown"}}});
    }
    layer.polygons.push_back({type, "GC_root", {0, 1, 2}, {}});
    layer.maps.push_back(
        {GC_VMAP_TXUV, "GC_branch", 2, {{0, {0.0f, 0.0f}}, {4, {0.0f, 1.0f}}}, {{{3, 0}, {1.0f, 0.0f}}}});
    const auto path = folder / "tube.lwo";
    writeLwo2(path, layer.build());

    const BackgroundLayer read = readCrown(path);
    ASSERT_EQ(read.polygons.size(), layer.polygons.size());
    std::size_t corners = 0;
    for (const auto& polygon : read.polygons) {
      corners += polygon.points.size();
      std::array<double, 3> centre{0.0, 0.0, 0.0};
      std::vector<std::array<double, 3>> corner;
      for (std::uint32_t point : polygon.points) {
        const auto& p = read.points[point];
        corner.push_back({p[0], p[1], p[2]});
        for (std::size_t k = 0; k < 3; ++k) centre[k] += p[k] / static_cast<double>(polygon.points.size());
      }
      const std::array<double, 3> normal = newellNormal(corner);
      if (polygon.points.size() == 3) {
        EXPECT_LT(normal[1], -0.99) << "the cap faces down";
      } else {
        EXPECT_GT(normal[0] * centre[0] + normal[2] * (centre[2] - kCentreZ), 0.0) << "a side faces the axis";
      }
    }
    EXPECT_EQ(corners, 4u * 4u + 3u);
    for (const auto& p : read.points) {
      EXPECT_TRUE(p[1] == 0.0f || p[1] == 1.0f);
      EXPECT_TRUE(p[2] == static_cast<float>(kCentreZ + 0.1) || p[2] == static_cast<float>(kCentreZ - 0.1)) << p[2];
    }
  }
}

}  // namespace
}  // namespace gc::modeler
