// The command's tree files as other programs read them: the .lwo of an
// off-centre crown where the .obj is and facing out, a crown read back from
// it in place, the .obj with its texture values, normals and materials, and
// a dressed tree's .obj and .lwo with their leaf and bark pictures beside them.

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
#include "modeler/tree_pictures.h"

namespace gc::cli {
namespace {

#ifdef GC_PLUGIN_PATH

namespace fs = std::filesystem;

// Grows trees with the command, reads the files back through the crown reader or assimp, and
// reduces them to small summaries that can be compared across formats. Geometry becomes a bounding
// box, a signed volume and a face count; appearance becomes a map keyed by material name, so the
// order of meshes and vertices does not matter. TreeFilesTest supplies the crowns and bare builds,
// and DressedTreeFilesTest adds leaves on top of it. The last test puts folders where output files
// belong and expects the command to leave nothing.
struct Box {
  // The box starts inside out, low at +infinity and high at -infinity, so the first point added
  // sets both ends on all three axes.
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
  // The box takes in every point of the layer, including points that no polygon uses.
  for (const auto& p : layer.points) read.box.add(p[0], p[1], p[2]);
  for (const auto& polygon : layer.polygons) {
    // Polygons with one or two corners enclose nothing; they are left out of the face count as
    // well as the volume.
    if (polygon.points.size() < 3) continue;
    ++read.faces;
    const auto& a = layer.points[polygon.points[0]];
    // A face of four corners gives two turns, k = 1 and 2, for the triangles (0, 1, 2) and (0, 2,
    // 3). The fan keeps the face's winding, which the sign of the volume depends on.
    for (std::size_t k = 1; k + 1 < polygon.points.size(); ++k) {
      const auto& b = layer.points[polygon.points[k]];
      const auto& c = layer.points[polygon.points[k + 1]];
      // a · (b × c) / 6 is the signed volume of the tetrahedron from the origin to the triangle.
      // With a, b and c the unit points on x, y and z it is 1/6; swapping b and c makes it -1/6.
      // Over a closed surface the parts outside cancel, wherever the origin lies. double{} has the
      // products worked out in double precision.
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
    // The tolerance is absolute, in the files' own units; it leaves room for decimal text in the
    // .obj and single-precision floats in the .lwo to round differently.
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
      // rfind with position 0 is a starts-with test. Only positions move; "vn", "vt" and face
      // lines are copied, since a shift changes neither directions nor indices.
      if (line.rfind("v ", 0) == 0) {
        double x = 0, y = 0, z = 0;
        std::sscanf(line.c_str(), "v %lf %lf %lf", &x, &y, &z);
        // The minus binds tighter than <<, so the shifted z is what gets printed. The stream's
        // default six digits may round the crown a little, which is harmless to the comparison
        // because both builds read this same file.
        out << "v " << x << ' ' << y << ' ' << z - 6.0 << '\n';
      } else {
        out << line << '\n';
      }
    }
    // Both streams close as the function returns, so the crown is completely on disk before the
    // caller hands it to the command.
    return folder_ / "off-centre.obj";
  }

  // The crown is a full path while output is a bare name inside the test's folder. Options other
  // than FIELD=VALUE sets cannot be passed this way.
  void grow(const fs::path& crown, const std::string& output, std::vector<std::string> sets = {}) const {
    std::vector<std::string> arguments = {"grow", crown.string(), "--module", GC_PLUGIN_PATH, "-q", "-o", at(output)};
    for (const std::string& set : sets) arguments.insert(arguments.end(), {"--set", set});
    const testing::CommandRun run = testing::runCommand(arguments);
    // A failed ASSERT leaves only this helper; the calling test carries on and meets the missing
    // file itself.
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
  // Without a floor on the face count, two empty files would agree in all the comparisons that
  // follow.
  ASSERT_GT(obj.faces, 100u);
  EXPECT_EQ(lwo.faces, obj.faces);
  EXPECT_LT(obj.box.low[2], -7.0);  // the crown's side, not its mirror image
  expectSameBox(lwo.box, obj.box);
  // This has to hold for the next check to mean anything, as its tolerance is a fraction of this
  // volume. A mirrored tree whose corners kept their order would come out with the opposite sign.
  EXPECT_GT(obj.volume, 0.0);
  EXPECT_NEAR(lwo.volume, obj.volume, 1e-4 * obj.volume);

  // Trees grown again from either file as a crown stand in one place.
  grow(at("tree.obj"), "again-from-obj.obj");
  // Both second trees are written as .obj with the same default settings, so a difference can only
  // come from how the two crowns were read.
  grow(at("tree.lwo"), "again-from-lwo.obj");
  expectSameBox(measure(modeler::readCrown(at("again-from-lwo.obj"))).box,
                measure(modeler::readCrown(at("again-from-obj.obj"))).box);
}

// The .glb's base colour of each material, by name.
std::map<std::string, std::array<double, 3>> glbColours(const std::string& bytes) {
  std::uint32_t length = 0;
  // A .glb opens with a 12-byte header; the first chunk's length follows at 12, its type at 16 and
  // its JSON text at 20. The length is stored little-endian and copied as it stands, so this needs
  // a little-endian host.
  std::memcpy(&length, bytes.data() + 12, 4);
  const nlohmann::json json = nlohmann::json::parse(bytes.substr(20, length));
  std::map<std::string, std::array<double, 3>> colours;
  for (const auto& material : json["materials"]) {
    const auto& factor = material["pbrMetallicRoughness"]["baseColorFactor"];
    // The factor has four entries; the fourth, alpha, is dropped because the .obj's diffuse colour
    // has only three.
    colours[material["name"]] = {factor[0], factor[1], factor[2]};
  }
  return colours;
}

TEST_F(TreeFilesTest, AssimpReadsTheObjWithTextureValuesNormalsAndTheGlbsMaterials) {
  const std::vector<std::string> tubes = {"renderType=Polygonal", "twigType=up", "branches=40"};
  const fs::path crown = fs::path(GC_SOURCE_DIR) / "samples" / "round.obj";
  grow(crown, "tree.obj", tubes);
  grow(crown, "tree.glb", tubes);
  // The exact list shows that the .obj brings a .mtl of the same stem and that the .glb needs no
  // file beside it.
  EXPECT_EQ(files(), (std::vector<std::string>{"tree.glb", "tree.mtl", "tree.obj"}));

  // The importer owns the scene and frees it when destroyed, so it must outlive all uses of the
  // pointer.
  Assimp::Importer importer;
  // With no post-processing flags assimp adds no normals of its own, so the ones checked below
  // come from the file.
  const aiScene* scene = importer.ReadFile(at("tree.obj"), 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  const std::map<std::string, std::array<double, 3>> expected = glbColours(testing::readFile(at("tree.glb")));
  std::set<std::string> seen;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& mesh = *scene->mMeshes[m];
    SCOPED_TRACE(mesh.mName.C_Str());
    // These two are fatal because the loops below index arrays that are null when the mesh lacks
    // them.
    ASSERT_TRUE(mesh.HasTextureCoords(0));
    ASSERT_TRUE(mesh.HasNormals());
    bool textured = false;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      EXPECT_NEAR(mesh.mNormals[v].Length(), 1.0f, 1e-5f);
      // One non-zero value is enough: coordinates that were present but all left at zero would
      // otherwise pass.
      textured = textured || mesh.mTextureCoords[0][v].y != 0.0f;
    }
    EXPECT_TRUE(textured);
    // The smooth normals lean the way the faces face.
    std::size_t along = 0;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      const aiVector3D& a = mesh.mVertices[face.mIndices[0]];
      // In assimp ^ is the cross product and * between vectors the dot product. The first three
      // corners stand for the whole face, and its first corner's normal is the one tested.
      const aiVector3D facing = (mesh.mVertices[face.mIndices[1]] - a) ^ (mesh.mVertices[face.mIndices[2]] - a);
      along += facing * mesh.mNormals[face.mIndices[0]] > 0.0f ? 1 : 0;
    }
    // Not all faces have to agree, since a smooth normal shared around a sharp bend can lean away
    // from one of them. The division is in whole numbers: 45 faces give 40, so at least 41 must
    // agree.
    EXPECT_GT(along, mesh.mNumFaces * 9 / 10);

    aiString name;
    aiColor3D diffuse;
    const aiMaterial& material = *scene->mMaterials[mesh.mMaterialIndex];
    ASSERT_EQ(material.Get(AI_MATKEY_NAME, name), AI_SUCCESS);
    ASSERT_EQ(material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), AI_SUCCESS);
    // Checked first because at() throws on an unknown name, which would hide which material was at
    // fault.
    ASSERT_EQ(expected.count(name.C_Str()), 1u) << name.C_Str();
    const std::array<double, 3>& colour = expected.at(name.C_Str());
    EXPECT_NEAR(diffuse.r, colour[0], 1e-6);
    EXPECT_NEAR(diffuse.g, colour[1], 1e-6);
    EXPECT_NEAR(diffuse.b, colour[2], 1e-6);
    seen.insert(name.C_Str());
  }
  // The lookup above catches a material the .glb does not have; this catches one that no mesh of
  // the .obj uses.
  EXPECT_EQ(seen, (std::set<std::string>{"GC_trunk", "GC_root", "GC_twig"}));
}

// The texture file a material names for a kind of map; empty for none.
std::string textureFile(const aiMaterial& material, aiTextureType type) {
  aiString path;
  // Only the first texture of the kind is asked for. The text is copied into the returned string
  // before path goes away.
  return material.GetTexture(type, 0, &path) == AI_SUCCESS ? path.C_Str() : "";
}

// What a reader sees of one material of a dressed tree: the pictures it
// names, the range of the texture values of its faces' corners.
struct DressedMaterial {
  std::string colourPicture;
  std::string cutOutPicture;
  // Starts reversed, like Box, so the first value sets both ends; a material without coordinates
  // keeps low above high.
  float lowestUv = std::numeric_limits<float>::infinity();
  float highestUv = -std::numeric_limits<float>::infinity();
  unsigned faces = 0;
  int twoSided = 0;
};

std::map<std::string, DressedMaterial> dressedMaterials(const aiScene& scene) {
  std::map<std::string, DressedMaterial> materials;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh& mesh = *scene.mMeshes[m];
    const aiMaterial& material = *scene.mMaterials[mesh.mMaterialIndex];
    aiString name;
    EXPECT_EQ(material.Get(AI_MATKEY_NAME, name), AI_SUCCESS);
    // Several meshes may share a material. The reference finds or creates its one entry, in which
    // faces and the texture range accumulate while the picture names are simply set again.
    DressedMaterial& seen = materials[name.C_Str()];
    seen.colourPicture = textureFile(material, aiTextureType_DIFFUSE);
    seen.cutOutPicture = textureFile(material, aiTextureType_OPACITY);
    // The result is ignored on purpose: where the material does not state the property, twoSided
    // keeps its 0.
    material.Get(AI_MATKEY_TWOSIDED, seen.twoSided);
    seen.faces += mesh.mNumFaces;
    EXPECT_TRUE(mesh.HasTextureCoords(0)) << name.C_Str();
    // The missing coordinates have already been reported as a failure; skipping the mesh avoids
    // reading a null array.
    if (!mesh.HasTextureCoords(0)) continue;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      for (const float value : {mesh.mTextureCoords[0][v].x, mesh.mTextureCoords[0][v].y}) {
        seen.lowestUv = std::min(seen.lowestUv, value);
        seen.highestUv = std::max(seen.highestUv, value);
      }
    }
  }
  return materials;
}

// The leaf's corners span its picture exactly; the trunk's bark runs in
// metres along it, not the tool's 0 … 1 of "GC_branch".
void expectLeafAndBarkCoordinates(const std::map<std::string, DressedMaterial>& materials) {
  // Both names are confirmed before at() is used, as it would throw for a missing one.
  ASSERT_EQ(materials.count("GC_leaf"), 1u);
  ASSERT_EQ(materials.count("GC_trunk"), 1u);
  const DressedMaterial& leaf = materials.at("GC_leaf");
  // Exact comparison works because 0 and 1 have exact float values; a picture inset or repeated by
  // even a little would fail.
  EXPECT_EQ(leaf.lowestUv, 0.0f);
  EXPECT_EQ(leaf.highestUv, 1.0f);
  EXPECT_GT(leaf.faces, 100u);
  EXPECT_GE(materials.at("GC_trunk").lowestUv, 0.0f);
  // A coordinate confined to 0 … 1 could never pass 1.5, so this tells the two kinds of mapping
  // apart.
  EXPECT_GT(materials.at("GC_trunk").highestUv, 1.5f);
}

class DressedTreeFilesTest : public TreeFilesTest {
 protected:
  // Uses the same tube settings as the bare builds and adds broadleaf leaves. The options in more
  // go last, after the output.
  void growDressed(const std::string& output, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> arguments = {
        "grow", (fs::path(GC_SOURCE_DIR) / "samples" / "round.obj").string(), "--module", GC_PLUGIN_PATH, "-q",
        "--set", "renderType=Polygonal", "--set", "twigType=up", "--set", "branches=40", "--leaves", "broadleaf",
        "-o", at(output)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const testing::CommandRun run = testing::runCommand(arguments);
    ASSERT_EQ(run.status, kExitOk) << run.err;
  }
};

TEST_F(DressedTreeFilesTest, TheObjShowsTheLeafAndBarkPicturesBesideIt) {
  // The space in the name tests that the path survives as one argument, and the name differs from
  // the tree's so that a copy under tree_leaf.png can be recognised.
  const std::string leafFile = at("my leaf.png");
  // The temporary stream closes at the end of this statement, so the picture is complete before
  // the command reads it. A palm leaf is used while the build asks for broadleaf, so the built-in
  // picture cannot pass for the user's.
  std::ofstream(leafFile, std::ios::binary)
      << modeler::picturePngBytes(modeler::leafPicture(modeler::LeafPicture::kPalm));
  grow(fs::path(GC_SOURCE_DIR) / "samples" / "round.obj", "bare.obj",
       {"renderType=Polygonal", "twigType=up", "branches=40"});  // no leaves: no pictures
  EXPECT_EQ(files(), (std::vector<std::string>{"bare.mtl", "bare.obj", "my leaf.png"}));
  growDressed("tree.obj", {"--leaf-texture", leafFile});
  // The folder still holds the bare build, so this list is the earlier one plus the dressed tree's
  // four files.
  EXPECT_EQ(files(), (std::vector<std::string>{"bare.mtl", "bare.obj", "my leaf.png", "tree.mtl", "tree.obj",
                                               "tree_bark.png", "tree_leaf.png"}));
  // The user's leaf as it is, the built-in bark; both pictures libpng reads.
  EXPECT_TRUE(testing::readFile(at("tree_leaf.png")) == testing::readFile(leafFile));
  // EXPECT_TRUE around == keeps a mismatch from printing the bytes of two whole pictures.
  EXPECT_TRUE(modeler::readPngFile(at("tree_bark.png")) == modeler::picturePngBytes(modeler::barkPicture(), true));

  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(at("tree.obj"), 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  const std::map<std::string, DressedMaterial> materials = dressedMaterials(*scene);
  expectLeafAndBarkCoordinates(materials);
  std::map<std::string, std::array<std::string, 2>> pictures;
  for (const auto& [name, material] : materials) pictures[name] = {material.colourPicture, material.cutOutPicture};
  using Files = std::array<std::string, 2>;
  // The leaf picture serves twice, as colour and as cut-out; the bark materials must name no
  // cut-out, or the tubes could be drawn with holes.
  EXPECT_EQ(pictures, (std::map<std::string, Files>{{"GC_leaf", Files{"tree_leaf.png", "tree_leaf.png"}},
                                                    {"GC_root", Files{"tree_bark.png", ""}},
                                                    {"GC_trunk", Files{"tree_bark.png", ""}},
                                                    {"GC_twig", Files{"tree_bark.png", ""}}}));
}

TEST_F(DressedTreeFilesTest, TheLwoShowsTheLeafAndBarkPicturesBesideIt) {
  growDressed("tree.lwo");
  // There is no .mtl here, since an .lwo carries its own materials; the pictures are still
  // separate files.
  EXPECT_EQ(files(), (std::vector<std::string>{"tree.lwo", "tree_bark.png", "tree_leaf.png"}));
  EXPECT_TRUE(modeler::readPngFile(at("tree_leaf.png")) ==
              modeler::picturePngBytes(modeler::leafPicture(modeler::LeafPicture::kBroadleaf)));
  EXPECT_TRUE(modeler::readPngFile(at("tree_bark.png")) == modeler::picturePngBytes(modeler::barkPicture(), true));

  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(at("tree.lwo"), 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  const std::map<std::string, DressedMaterial> materials = dressedMaterials(*scene);
  expectLeafAndBarkCoordinates(materials);
  std::map<std::string, std::string> pictures;
  for (const auto& [name, material] : materials) {
    pictures[name] = material.colourPicture;
    // Leaves are flat and have to show from behind; the tubes are closed round and stay one-sided.
    EXPECT_EQ(material.twoSided, name == "GC_leaf" ? 1 : 0) << name;
  }
  EXPECT_EQ(pictures, (std::map<std::string, std::string>{{"GC_leaf", "tree_leaf.png"},
                                                          {"GC_root", "tree_bark.png"},
                                                          {"GC_trunk", "tree_bark.png"},
                                                          {"GC_twig", "tree_bark.png"}}));
}

// Nor is one whose pictures cannot, nor an .lwo: the build is refused before it starts.
TEST_F(TreeFilesTest, AnObjWhoseLibraryOrPicturesCannotBeWrittenIsNotWrittenEither) {
  // Each row gives the file asked for, the name that a folder will occupy and the leaf options.
  // The .mtl is tried with and without leaves, because a bare .obj needs it too, while the
  // pictures are only wanted by a dressed tree.
  const struct {
    const char* output;
    const char* blocked;
    std::vector<std::string> leaves;
  } cases[] = {{"tree.obj", "tree.mtl", {}},
               {"tree.obj", "tree.mtl", {"--leaves", "needle"}},
               {"tree.obj", "tree_leaf.png", {"--leaves", "needle"}},
               {"tree.obj", "tree_bark.png", {"--leaves", "needle"}},
               {"tree.lwo", "tree_leaf.png", {"--leaves", "needle"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.output) + ", " + c.blocked);
    fs::remove_all(folder_);
    // Emptying the folder first keeps one row's obstacle out of the next. create_directories then
    // makes the test's folder again along with the blocking one inside it.
    fs::create_directories(folder_ / c.blocked);
    std::vector<std::string> arguments = {"grow", (fs::path(GC_SOURCE_DIR) / "samples" / "round.obj").string(),
                                          "--module", GC_PLUGIN_PATH, "-q", "-o", at(c.output)};
    arguments.insert(arguments.end(), c.leaves.begin(), c.leaves.end());
    const testing::CommandRun run = testing::runCommand(arguments);
    EXPECT_EQ(run.status, kExitBadInput);
    // The message must name the blocked file itself, not the output the user asked for.
    EXPECT_THAT(run.err, ::testing::HasSubstr(at(c.blocked) + ": is a folder, not a file"));
    // The blocking folder is still there, so this relies on files() leaving folders out; what it
    // rules out is a tree, library or picture written before the refusal.
    EXPECT_TRUE(files().empty());
  }
}

#endif

}  // namespace
}  // namespace gc::cli
