#pragma once

// Shared set-up for the growth tests: capture a mesh, grow it, count draws.

#include <cstdint>

#include "geometry/random_source.h"
#include "growth/background_capture.h"
#include "growth/branch_record.h"
#include "growth/growth_driver.h"
#include "host/mesh_edit.h"
#include "shell/tool_instance.h"
#include "support/fake_mesh.h"
#include "support/reference_case.h"

namespace gc::testing {

// Captures the usable background polygons of mesh as the build does.
inline void captureBackground(FakeMesh& mesh, ToolInstance& instance) {
  instance.sourcePolygonCount = usablePolygonCount(mesh);
  host::MeshEdit edit(mesh.op());
  capturePolygons(instance.sourcePolygonCount, edit);
}

// Number of raw draws that take the generator from the state of a reseed
// with seed to state (at most limit; −1 when it is not reached).
inline std::int64_t drawsSinceSeed(std::int32_t seed, std::uint32_t state, std::int64_t limit = 100000000) {
  RandomSource walk(0);
  walk.reseed(seed);
  for (std::int64_t n = 0; n <= limit; ++n) {
    if (walk.state() == state) return n;
    walk.raw();
  }
  return -1;
}

// Releases the module-wide records after each test.
class GrowthTest : public ::testing::Test {
 protected:
  void TearDown() override {
    releaseBranches();
    releasePolygons();
  }
};

}  // namespace gc::testing
