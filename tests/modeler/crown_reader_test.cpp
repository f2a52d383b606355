/*
 * Tests reading a crown mesh from disk into a background layer of points and polygons. Each test
 * writes small files into a temporary folder and passes their paths to readCrown, which gives a
 * layer or throws a ModelerError naming the file. Covered are the order of polygons and corners,
 * the size limit, which files a glTF crown may pull in, and an importer that crashes.
 */
#include "modeler/crown_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "modeler/modeler_error.h"

namespace gc::modeler {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class CrownReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("gc-crowns-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test reads the file.
    std::ofstream(path) << text;
    return path;
  }

  fs::path folder_;
};

// A quad and a triangle over five vertices: splitting the quad would give three polygons instead
// of two.
const char* const kPly =
    "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
    "0 1 0\n1 1 0\n1 2 0\n0 2 0\n0.5 3 0.1\n"
    "4 0 1 2 3\n3 3 2 4\n";

TEST_F(CrownReaderTest, OtherFormatsKeepPolygonAndVertexOrder) {
  const BackgroundLayer layer = readCrown(write("crown.ply", kPly));
  ASSERT_EQ(layer.polygons.size(), 2u);
  EXPECT_EQ(layer.polygons[0].points.size(), 4u);  // not triangulated
  // Looks a corner up through its polygon, so the test depends on where corners lie and not on how
  // points are numbered.
  const auto position = [&](std::size_t polygon, std::size_t corner) {
    return layer.points[layer.polygons[polygon].points[corner]];
  };
  EXPECT_THAT(position(0, 2), ElementsAre(1.0f, 2.0f, 0.0f));
  // The triangle's indices are 3, 2, 4, so its third corner is the last vertex.
  EXPECT_THAT(position(1, 2), ElementsAre(0.5f, 3.0f, 0.1f));
}

TEST_F(CrownReaderTest, ObjInAnyLetterCaseUsesOurReader) {
  // The l line joins two points and has to come through as a polygon of two corners.
  const BackgroundLayer layer = readCrown(write("CROWN.OBJ", "v 0 0 0\nv 1 0 0\nl 1 2\n"));
  ASSERT_EQ(layer.polygons.size(), 1u);
  EXPECT_EQ(layer.polygons[0].points.size(), 2u);
}

TEST_F(CrownReaderTest, UnreadableCrownsAreNamed) {
  const struct {
    fs::path path;
    const char* message;
  } cases[] = {
      {folder_ / "missing.ply", "missing.ply: no such file"},
      {folder_, "is a folder"},
      {write("junk.ply", "not a mesh at all\n"), "junk.ply: cannot be read as a mesh"},
      {write("nan.ply", std::string(kPly).replace(std::string(kPly).find("0.5 3"), 3, "nan")),
       "nan.ply: vertex 5 is not a finite point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_THAT([&] { readCrown(c.path); }, ::testing::ThrowsMessage<ModelerError>(HasSubstr(c.message)));
  }
}

TEST_F(CrownReaderTest, CrownsOverTheSizeLimitAreRefusedBeforeReading) {
  for (const char* name : {"crown.ply", "crown.obj"}) {
    SCOPED_TRACE(name);
    const fs::path path = write(name, name == std::string("crown.ply") ? kPly : "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // The limit is inclusive: one byte under the file's size is refused, and exactly its size is
    // read.
    EXPECT_THAT([&] { readCrown(path, fs::file_size(path) - 1); },
                ::testing::ThrowsMessage<ModelerError>(HasSubstr(std::string(name) + ": larger than the crown size limit")));
    EXPECT_EQ(readCrown(path, fs::file_size(path)).polygons.size(), name == std::string("crown.ply") ? 2u : 1u);
  }
}

// A glTF crown whose one buffer, three corners of a triangle, lies at uri.
std::string gltfNaming(const std::string& uri) {
  // The 36 bytes are three corners of three 4-byte floats, matching what writeTriangle puts in the
  // file.
  return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
         R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}],)"
         R"("bufferViews":[{"buffer":0,"byteLength":36}],"buffers":[{"uri":")" +
         uri + R"(","byteLength":36}]})";
}

void writeTriangle(const fs::path& path) {
  const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(corners), sizeof corners);
}

TEST_F(CrownReaderTest, AGltfCrownReadsOnlyFilesInItsFolderTree) {
  // Built by adding to the folder's own path, so the file is a sibling whose name begins with the
  // folder's name. Comparing the paths as plain text prefixes would wrongly take it as inside.
  const fs::path outside = folder_.string() + "-outside.bin";
  writeTriangle(outside);
  fs::create_directories(folder_ / "data");
  writeTriangle(folder_ / "data" / "tri.bin");
  fs::create_symlink(outside, folder_ / "link.bin");
  const struct {
    std::string uri;
    bool read;
  } cases[] = {
      {"data/tri.bin", true},
      {"data/../data/tri.bin", true},
      {outside.string(), false},
      {"../" + outside.filename().string(), false},
      {"data/../../" + outside.filename().string(), false},
      {"link.bin", false},  // a link that leads out of the folder
  };
  // Going up with ".." is accepted while the path stays in the folder, as in data/../data/tri.bin.
  // An absolute path, a climb past the folder and a link leading out are each refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    const fs::path crown = write("crown.gltf", gltfNaming(c.uri));
    if (c.read) {
      EXPECT_EQ(readCrown(crown).points.size(), 3u);
    } else {
      // A refused buffer fails the whole crown, and the message names the crown, not the file it
      // asked for.
      EXPECT_THAT([&] { readCrown(crown); },
                  ::testing::ThrowsMessage<ModelerError>(HasSubstr("crown.gltf: cannot be read as a mesh")));
    }
  }
  // It lies beside the test folder, so TearDown does not remove it.
  fs::remove(outside);
}

// A fuzzed LWO whose last polygon claims 768 corners: assimp reads them past
// the end of its file buffer. Where that over-read leaves mapped memory (as
// under the address sanitizer) the importer crashes; elsewhere assimp clamps
// the indices. Either way the caller lives on and gets a named error or a
// consistent layer.
TEST_F(CrownReaderTest, CrownThatCrashesTheImporterLeavesTheCallerStanding) {
  const fs::path crafted = fs::path(GC_SOURCE_DIR) / "tests/data/crafted/lwo_polygon_overrun.lwo";
  try {
    const BackgroundLayer layer = readCrown(crafted);
    for (const BackgroundPolygon& polygon : layer.polygons) {
      // In a consistent layer each corner index names an existing point; with 5 points, 4 is the
      // highest allowed.
      for (const std::uint32_t point : polygon.points) ASSERT_LT(point, layer.points.size());
    }
  } catch (const ModelerError& e) {
    EXPECT_THAT(e.what(), HasSubstr(crafted.string() + ": could not be read: the importer crashed"));
  }
}

}  // namespace
}  // namespace gc::modeler
