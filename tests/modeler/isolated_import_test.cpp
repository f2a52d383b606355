/*
 * Checks that importIsolated, which runs an importer in a child process, gives the caller what a
 * direct call would. Small crowns in several formats are written to a temporary folder and
 * imported both ways, and the two layers are compared bit for bit. Importers written as lambdas
 * then stand in for large results, exceptions, crashes, endless loops and exhausted memory. Those
 * lambdas ignore the file's contents, so the paths they are given need not exist.
 */
#include "modeler/isolated_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

#include "modeler/assimp_import.h"
#include "modeler/modeler_error.h"

namespace gc::modeler {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The ASSERTs keep the loops from indexing past a shorter actual layer. They return from this
// helper alone, so a caller looping over several crowns still goes on to the next.
void expectSameLayer(const BackgroundLayer& actual, const BackgroundLayer& expected) {
  EXPECT_EQ(actual.source, expected.source);
  ASSERT_EQ(actual.points.size(), expected.points.size());
  for (std::size_t i = 0; i < expected.points.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.points[i][c]), std::bit_cast<std::uint32_t>(expected.points[i][c]))
          << "point " << i << " coordinate " << c;
    }
  }
  ASSERT_EQ(actual.polygons.size(), expected.polygons.size());
  for (std::size_t p = 0; p < expected.polygons.size(); ++p) {
    EXPECT_EQ(actual.polygons[p].type, expected.polygons[p].type);
    EXPECT_EQ(actual.polygons[p].points, expected.polygons[p].points) << "polygon " << p;
  }
}

class IsolatedImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders. Tests
    // within one process reuse the name, which works because TearDown removes the folder after
    // each.
    folder_ = fs::temp_directory_path() / ("gc-isolated-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is handed to an importer. Binary mode keeps them free of newline
    // translation.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path folder_;
};

std::string littleEndianFloats(std::initializer_list<float> values) {
  std::string bytes;
  for (const float v : values) {
    // Shifting the bits out gives the same order on any host: 1.0f is 0x3F800000 and becomes 00 00
    // 80 3F.
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((bits >> (8 * b)) & 0xFFu));
  }
  return bytes;
}

// An 80-byte header and a 4-byte triangle count, then 50 bytes for each of the two triangles:
// twelve floats (a normal and three corners) and two attribute bytes, 184 bytes in all. The
// triangles share two corners.
std::string binaryStl() {
  std::string bytes(80, '\0');
  // The explicit length is needed because a plain literal would end at its first zero byte.
  bytes += std::string("\x02\x00\x00\x00", 4);
  bytes += littleEndianFloats({0, 0, 1, 0.1f, -0.0f, 1e-40f, 1, 0.3f, 0, 0, 1.7f, 2.5f});
  bytes += std::string(2, '\0');
  bytes += littleEndianFloats({0, 0, 1, 1, 0.3f, 0, 0.7f, 0.9f, 0.2f, 0, 1.7f, 2.5f});
  bytes += std::string(2, '\0');
  return bytes;
}

// Four vertices of three floats, then one face in 17 bytes: a one-byte corner count of 4 and the
// 4-byte indices 3, 2, 1, 0.
std::string binaryPly() {
  return "ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
         "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n" +
         littleEndianFloats({0.1f, -0.0f, 1e-40f, 3.4e38f, 0.2f, 0.3f, 1, 1, 1, -2, 0.5f, 1.25f}) +
         std::string("\x04\x03\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00", 17);
}

// Collada places its mesh by a node matrix, so the transform path runs too.
const char* const kCollada = R"(<?xml version="1.0"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_geometries><geometry id="g"><mesh>
<source id="p"><float_array id="pa" count="12">0 0 0 1 0 0 0.1 1 0.1 1 1 0.3</float_array>
<technique_common><accessor source="#pa" count="4" stride="3"><param name="X" type="float"/>
<param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<polylist count="1"><input semantic="VERTEX" source="#v" offset="0"/><vcount>4</vcount><p>0 1 3 2</p></polylist>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s"><node id="n">
<matrix>0.7 0 0 0.3 0 2 0 0.7 0 0.1 1 0 0 0 0 1</matrix><instance_geometry url="#g"/></node>
</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";

TEST_F(IsolatedImportTest, ChildGivesTheInProcessResultBitForBit) {
  const struct {
    const char* name;
    std::string bytes;
  } crowns[] = {
      {"ascii.ply",
       "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
       "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
       "0.1 -0 1e-40\n1 1 0\n1 2 0.3\n0 2 0\n0.5 3 0.1\n4 0 1 2 3\n3 3 2 4\n"},
      {"binary.ply", binaryPly()},
      {"ascii.stl",
       "solid crown\nfacet normal 0 0 1\nouter loop\nvertex 0.1 -0 1e-40\nvertex 1 0.3 0\nvertex 0 1.7 2.5\n"
       "endloop\nendfacet\nendsolid crown\n"},
      {"binary.stl", binaryStl()},
      {"crown.obj", "v 0.1 -0 1e-40\nv 1 0.3 0\nv 0 1.7 2.5\nv 3 3 3\nf 1 2 3 4\nf 4 3 2\n"},
      {"crown.dae", kCollada},
  };
  for (const auto& crown : crowns) {
    SCOPED_TRACE(crown.name);
    const fs::path path = write(crown.name, crown.bytes);
    const BackgroundLayer inProcess = importWithAssimp(path);
    // Without this, two empty layers would compare equal and the crown would prove nothing.
    EXPECT_FALSE(inProcess.polygons.empty());
    // Both imports get the same path, since the layers' sources are compared as well.
    expectSameLayer(importIsolated(path, importWithAssimp), inProcess);
  }
}

TEST_F(IsolatedImportTest, ResultsLargerThanAPipeArriveWhole) {
  // The points alone take 100000 * 12 = 1,200,000 bytes, far over the 64 KiB a Linux pipe holds by
  // default. A parent that waited for the child to exit before reading would leave it blocked on a
  // full pipe.
  const CrownImport grid = [](const fs::path& path) {
    BackgroundLayer layer;
    layer.source = path.string();
    for (std::uint32_t i = 0; i < 100000; ++i) {
      layer.points.push_back({static_cast<float>(i) * 0.1f, -static_cast<float>(i), 1.0f / static_cast<float>(i + 1)});
      // The index is unsigned, so i - 2 would wrap for the first two points. The rest give 99998
      // triangles.
      if (i >= 2) layer.polygons.push_back({GC_TYPE_FACE, {i - 2, i - 1, i}});
    }
    return layer;
  };
  expectSameLayer(importIsolated(folder_ / "grid", grid), grid(folder_ / "grid"));
}

TEST_F(IsolatedImportTest, ChildFailuresBecomeErrorsNamingTheFile) {
  // A ModelerError's text passes through as it is, while other failures are prefixed with the
  // file's name. The last three cases end the process they run in, so they also show that the
  // importer is not run in the caller's.
  const struct {
    const char* name;
    CrownImport import;
    std::string message;
  } cases[] = {
      {"its own error", [](const fs::path&) -> BackgroundLayer { throw ModelerError("crown.lwo: bad chunk"); },
       "crown.lwo: bad chunk"},
      {"another exception",
       [](const fs::path&) -> BackgroundLayer { throw std::length_error("vector too long"); },
       "crown.lwo: could not be read: vector too long"},
      {"a segmentation fault",
       [](const fs::path&) -> BackgroundLayer {
         ::raise(SIGSEGV);
         // raise can return as far as the compiler knows, so a value is needed here; abort and
         // _exit are declared not to return.
         return {};
       },
       // Under the address sanitizer the child reports the fault and exits.
       "crown.lwo: could not be read: the importer crashed ("},
      {"an abort",
       [](const fs::path&) -> BackgroundLayer {
         std::abort();
       },
       "crown.lwo: could not be read: the importer crashed (Aborted)"},
      {"an exit without a result",
       [](const fs::path&) -> BackgroundLayer {
         ::_exit(3);
       },
       "crown.lwo: could not be read: the importer crashed (exit status 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { importIsolated("crown.lwo", c.import); },
                ::testing::ThrowsMessage<ModelerError>(HasSubstr(c.message)));
  }
}

// An importer caught in a loop: killed at its time limit, an error naming the
// file and the limit, whether it is busy or asleep.
TEST_F(IsolatedImportTest, AnImportPastItsTimeLimitIsKilledAndNamed) {
  const struct {
    const char* name;
    CrownImport import;
  } cases[] = {
      {"asleep",
       [](const fs::path&) -> BackgroundLayer {
         // pause returns once a signal handler has run, hence the loop.
         for (;;) ::pause();
       }},
      {"busy",
       [](const fs::path&) -> BackgroundLayer {
         // C++ lets a compiler assume that a loop without side effects ends; the atomic operations
         // keep this one truly endless.
         std::atomic<std::uint64_t> turns{0};
         for (;;) turns.fetch_add(1, std::memory_order_relaxed);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    // The limit of 200 ms appears in the message as 0.2 s.
    EXPECT_THAT([&] { importIsolated("h.ply", c.import, std::chrono::milliseconds(200)); },
                ::testing::ThrowsMessage<ModelerError>(
                    HasSubstr("h.ply: could not be read: the importer did not finish within 0.2 s")));
    // A loose bound, a hundred times the limit, so a slow machine does not fail it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

// bad_alloc is a std::exception too, yet it must keep its type and not become a ModelerError as
// the length_error above does.
TEST_F(IsolatedImportTest, ChildOutOfMemoryIsOutOfMemory) {
  EXPECT_THROW(importIsolated("crown.lwo", [](const fs::path&) -> BackgroundLayer { throw std::bad_alloc(); }),
               std::bad_alloc);
}

}  // namespace
}  // namespace gc::modeler
