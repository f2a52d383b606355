// The command's tree files as other programs read them: the .lwo of an
// off-centre crown where the .obj is and facing out, a crown read back from
// it in place, and the .obj with its texture values, normals and materials.

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command_run.h"
#include "cli/grow_command.h"
#include "modeler/crown_reader.h"

namespace gc::cli {
namespace {

#ifdef GC_PLUGIN_PATH

namespace fs = std::filesystem;

struct Box {
  std::array<double, 3> low{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity()};
  std::array<double, 3> high{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  void add(double x, double y, double z) {
    const double p[3] = {x, y, z};
    for (std::size_t k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  }
};

// What a file read back holds: its bounding box and the volume its faces
// enclose, positive when they face out (the divergence theorem, over each
// face's fan of triangles).
struct ReadBack {
  Box box;
  double volume = 0.0;
  std::size_t faces = 0;
};

ReadBack measure(const modeler::BackgroundLayer& layer) {
  ReadBack read;
  for (const auto& p : layer.points) read.box.add(p[0], p[1], p[2]);
  for (const auto& polygon : layer.polygons) {
    if (polygon.points.size() < 3) continue;
    ++read.faces;
    const auto& a = layer.points[polygon.points[0]];
    for (std::size_t k = 1; k + 1 < polygon.points.size(); ++k) {
      const auto& b = layer.points[polygon.points[k]];
      const auto& c = layer.points[polygon.points[k + 1]];
      read.volume += (double{a[0]} * (double{b[1]} * c[2] - double{b[2]} * c[1]) +
                      double{a[1]} * (double{b[2]} * c[0] - double{b[0]} * c[2]) +
                      double{a[2]} * (double{b[0]} * c[1] - double{b[1]} * c[0])) /
                     6.0;
    }
  }
  return read;
}

void expectSameBox(const Box& a, const Box& b) {
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(a.low[k], b.low[k], 1e-5) << "axis " << k;
    EXPECT_NEAR(a.high[k], b.high[k], 1e-5) << "axis " << k;
  }
}

class TreeFilesTest : public testing::CommandTest {
 protected:
  // The round sample moved to z −8 … −4, away from the trunk's axis, so that
  // a mirror in z shows.
  fs::path offCentreCrown() const {
    std::ifstream in(fs::path(GC_SOURCE_DIR) / "samples" / "round.obj");
    std::ofstream out(folder_ / "off-centre.obj");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("v ", 0) == 0) {
        double x = 0, y = 0, z = 0;
        std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z);
        out << "v " << x << ' ' << y << ' ' << z - 6.0 << '\n';
      } else {
        out << line << '\n';
      }
    }
    return folder_ / "off-centre.obj";
  }

  void grow(const fs::path& crown, const std::string& output, std::vector<std::string> sets = {}) const {
    std::vector<std::string> arguments = {"grow", crown.string(), "--module", GC_PLUGIN_PATH, "-q", "-o", at(output)};
    for (const std::string& set : sets) arguments.insert(arguments.end(), {"--set", set});
    const testing::CommandRun run = testing::runCommand(arguments);
    ASSERT_EQ(run.status, kExitOk) << run.err;
  }
};

TEST_F(TreeFilesTest, TheLwoOfAnOffCentreCrownOpensWhereTheObjIsFacingOut) {
  const fs::path crown = offCentreCrown();
  const std::vector<std::string> tubes = {"renderType=Polygonal", "twigType=up", "branches=40"};
  grow(crown, "tree.obj", tubes);
  grow(crown, "tree.lwo", tubes);
  // The .obj through our own reader, the .lwo through assimp.
  const ReadBack obj = measure(modeler::readCrown(at("tree.obj")));
  const ReadBack lwo = measure(modeler::readCrown(at("tree.lwo")));
  ASSERT_GT(obj.faces, 100u);
  EXPECT_EQ(lwo.faces, obj.faces);
  EXPECT_LT(obj.box.low[2], -7.0);  // the crown's side, not its mirror image
  expectSameBox(lwo.box, obj.box);
  EXPECT_GT(obj.volume, 0.0);
  EXPECT_NEAR(lwo.volume, obj.volume, 1e-4 * obj.volume);

  // Trees grown again from either file as a crown stand in one place.
  grow(at("tree.obj"), "again-from-obj.obj");
  grow(at("tree.lwo"), "again-from-lwo.obj");
  expectSameBox(measure(modeler::readCrown(at("again-from-lwo.obj"))).box,
                measure(modeler::readCrown(at("again-from-obj.obj"))).box);
}

// The .glb's base colour of each material, by name.
std::map<std::string, std::array<double, 3>> glbColours(const std::string& bytes) {
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.data() + 12, 4);
  const nlohmann::json json = nlohmann::json::parse(bytes.substr(20, length));
  std::map<std::string, std::array<double, 3>> colours;
  for (const auto& material : json["materials"]) {
    const auto& factor = material["pbrMetallicRoughness"]["baseColorFactor"];
    colours[material["name"]] = {factor[0], factor[1], factor[2]};
  }
  return colours;
}

TEST_F(TreeFilesTest, AssimpReadsTheObjWithTextureValuesNormalsAndTheGlbsMaterials) {
  const std::vector<std::string> tubes = {"renderType=Polygonal", "twigType=up", "branches=40"};
  const fs::path crown = fs::path(GC_SOURCE_DIR) / "samples" / "round.obj";
  grow(crown, "tree.obj", tubes);
  grow(crown, "tree.glb", tubes);
  EXPECT_EQ(files(), (std::vector<std::string>{"tree.glb", "tree.mtl", "tree.obj"}));

  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(at("tree.obj"), 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  const std::map<std::string, std::array<double, 3>> expected = glbColours(testing::readFile(at("tree.glb")));
  std::set<std::string> seen;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& mesh = *scene->mMeshes[m];
    SCOPED_TRACE(mesh.mName.C_Str());
    ASSERT_TRUE(mesh.HasTextureCoords(0));
    ASSERT_TRUE(mesh.HasNormals());
    bool textured = false;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      EXPECT_NEAR(mesh.mNormals[v].Length(), 1.0f, 1e-5f);
      textured = textured || mesh.mTextureCoords[0][v].y != 0.0f;
    }
    EXPECT_TRUE(textured);
    // The smooth normals lean the way the faces face.
    std::size_t along = 0;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      const aiVector3D& a = mesh.mVertices[face.mIndices[0]];
      const aiVector3D facing = (mesh.mVertices[face.mIndices[1]] - a) ^ (mesh.mVertices[face.mIndices[2]] - a);
      along += facing * mesh.mNormals[face.mIndices[0]] > 0.0f ? 1 : 0;
    }
    EXPECT_GT(along, mesh.mNumFaces * 9 / 10);

    aiString name;
    aiColor3D diffuse;
    const aiMaterial& material = *scene->mMaterials[mesh.mMaterialIndex];
    ASSERT_EQ(material.Get(AI_MATKEY_NAME, name), AI_SUCCESS);
    ASSERT_EQ(material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), AI_SUCCESS);
    ASSERT_EQ(expected.count(name.C_Str()), 1u) << name.C_Str();
    const std::array<double, 3>& colour = expected.at(name.C_Str());
    EXPECT_NEAR(diffuse.r, colour[0], 1e-6);
    EXPECT_NEAR(diffuse.g, colour[1], 1e-6);
    EXPECT_NEAR(diffuse.b, colour[2], 1e-6);
    seen.insert(name.C_Str());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"GC_trunk", "GC_root", "GC_twig"}));
}

TEST_F(TreeFilesTest, AnObjWhoseLibraryCannotBeWrittenIsNotWrittenEither) {
  fs::create_directories(folder_ / "tree.mtl");
  const testing::CommandRun run = testing::runCommand(
      {"grow", (fs::path(GC_SOURCE_DIR) / "samples" / "round.obj").string(), "--module", GC_PLUGIN_PATH, "-q", "-o",
       at("tree.obj")});
  EXPECT_EQ(run.status, kExitBadInput);
  EXPECT_THAT(run.err, ::testing::HasSubstr(at("tree.mtl") + ": is a folder, not a file"));
  EXPECT_TRUE(files().empty());
}

#endif

}  // namespace
}  // namespace gc::cli
