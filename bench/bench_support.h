#pragma once

// Shared set-up for the benchmarks: a crown captured as a build captures it,
// the settings of each benchmarked case, a foreground that only counts, and
// the programs' main.

#include <cstdint>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "geometry/random_source.h"
#include "growth/background_capture.h"
#include "growth/growth_driver.h"
#include "growth/last_growth.h"
#include "host/mesh_edit.h"
#include "host/plugin_interface.h"
#include "record/tool_instance.h"
#include "support/fake_mesh.h"
#include "support/reference_case.h"

namespace gc::bench {

// A sample crown by file name, from samples/.
inline std::filesystem::path sampleCrown(const std::string& name) {
  return std::filesystem::path(GC_SOURCE_DIR) / "samples" / name;
}

// Captures the usable polygons of an OBJ crown into last's polygons and
// counts them into instance, as the build does.
inline void captureCrown(const std::filesystem::path& crown, ToolInstance& instance, LastGrowth& last) {
  testing::FakeMesh mesh;
  testing::loadObjCrown(crown, mesh);
  instance.sourcePolygonCount = testing::usablePolygonCount(mesh);
  host::MeshEdit edit(mesh.op());
  capturePolygons(last.polygons, instance.sourcePolygonCount, edit);
}

// One growth of instance into last, as the build runs it.
inline int growInto(LastGrowth& last, ToolInstance& instance, RandomSource& generator, int level = 0,
                    SearchMode mode = SearchMode::Indexed) {
  return grow(last, growthSettings(instance), growthRecordFields(instance), {generator, nullptr, level, mode});
}

// The benchmarked sizes: the defaults, 500 branches, and the panel's
// largest ordinary settings.
enum class Size { Defaults, Branches500, Largest };

inline const char* sizeName(Size size) {
  switch (size) {
    case Size::Defaults:
      return "defaults";
    case Size::Branches500:
      return "500 branches";
    case Size::Largest:
      return "2000 x 25 x 4";
  }
  return "";
}

inline ToolInstance settingsFor(Size size) {
  ToolInstance instance = kDefaultToolInstance;
  if (size == Size::Branches500) instance.branches = 500;
  if (size == Size::Largest) {
    instance.branches = 2000;
    instance.segments = 25;
    instance.subSegments = 4;
  }
  return instance;
}

// A foreground that keeps nothing: it hands out point and polygon ids and
// counts what it is given, so that a benchmark measures the module alone.
class CountingMesh {
 public:
  CountingMesh() {
    op_.state = this;
    op_.polygonCount = [](void*, int) { return 0; };
    op_.polygonScan = [](void*, GCPolygonScanFunc, void*, int) { return 0; };
    op_.pointInfo = [](void*, GCPointID, double[3]) { return 0; };
    op_.polygonNormal = [](void*, GCPolygonID, double[3]) { return 0; };
    op_.addPoint = [](void* s, const double[3]) { return id(++self(s).points); };
    op_.addFace = [](void* s, const char*, int, const GCPointID*) { return id(++self(s).polygons); };
    op_.addPolygon = [](void* s, GCTypeCode, GCPolygonID, const char*, int, const GCPointID*) {
      return id(++self(s).polygons);
    };
    op_.polygonTag = [](void* s, GCPolygonID, GCTypeCode, const char*) { ++self(s).tags; };
    op_.pointVMap = [](void* s, GCPointID, GCTypeCode, const char*, int, const float*) { ++self(s).mapValues; };
    op_.pointPolygonVMap = [](void* s, GCPointID, GCPolygonID, GCTypeCode, const char*, int, const float*) {
      ++self(s).mapValues;
    };
  }
  CountingMesh(const CountingMesh&) = delete;
  CountingMesh& operator=(const CountingMesh&) = delete;

  GCMeshEditOp* op() { return &op_; }

  std::int64_t points = 0;
  std::int64_t polygons = 0;
  std::int64_t tags = 0;
  std::int64_t mapValues = 0;

 private:
  static CountingMesh& self(void* s) { return *static_cast<CountingMesh*>(s); }
  static void* id(std::int64_t n) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(n)); }

  GCMeshEditOp op_{};
};

// Number of path nodes of the grown branch records.
inline std::int64_t pathNodeCount(const GrownBranches& grown) {
  std::int64_t count = 0;
  for (int i = 0; i < grown.count; ++i) {
    for (const PathNode* n = grown.records[i].head.get(); n; n = n->next.get()) ++count;
  }
  return count;
}

// The main of a benchmark program whose cases registerAll adds at run time.
inline int runBenchmarks(int argc, char** argv, void (*registerAll)()) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace gc::bench
