#pragma once

// Shared set-up for the growth tests: capture a mesh, grow it, count draws.

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/random_source.h"
#include "growth/background_capture.h"
#include "growth/branch_record.h"
#include "growth/growth_driver.h"
#include "growth/last_growth.h"
#include "host/mesh_edit.h"
#include "record/tool_instance.h"
#include "support/fake_mesh.h"
#include "support/reference_case.h"

namespace gc::testing {

// Captures the usable background polygons of mesh into last as the build does.
inline void captureBackground(FakeMesh& mesh, ToolInstance& instance, LastGrowth& last) {
  instance.sourcePolygonCount = usablePolygonCount(mesh);
  host::MeshEdit edit(mesh.op());
  capturePolygons(last.polygons, instance.sourcePolygonCount, edit);
}

// One growth of instance into last, as the build runs it.
inline int growInto(LastGrowth& last, ToolInstance& instance, RandomSource& generator, int level = 0,
                    host::ProgressMonitor* monitor = nullptr, SearchMode mode = SearchMode::Indexed) {
  return grow(last, growthSettings(instance), growthRecordFields(instance), {generator, monitor, level, mode});
}

// A generator whose next raw output is raw (0 … 32767): the state before the
// step that lands on raw << 16, found with the inverse of the multiplier.
inline RandomSource generatorBefore(int raw) {
  const std::uint32_t multiplier = 214013u;
  std::uint32_t inverse = multiplier;  // Newton's iteration doubles the correct low bits
  for (int i = 0; i < 5; ++i) inverse *= 2u - multiplier * inverse;
  const std::uint32_t next = static_cast<std::uint32_t>(raw) << 16;
  return RandomSource((next - 2531011u) * inverse);
}

// Number of raw draws between two generator states (at most limit; −1 when
// to is not reached).
inline std::int64_t drawsBetween(std::uint32_t from, std::uint32_t to, std::int64_t limit = 1000000) {
  RandomSource walk(from);
  for (std::int64_t n = 0; n <= limit; ++n) {
    if (walk.state() == to) return n;
    walk.raw();
  }
  return -1;
}

// Number of raw draws that take the generator from the state of a reseed
// with seed to state (at most limit; −1 when it is not reached).
inline std::int64_t drawsSinceSeed(std::int32_t seed, std::uint32_t state, std::int64_t limit = 100000000) {
  return drawsBetween(static_cast<std::uint32_t>(seed), state, limit);
}

// A captured polygon made by hand.
inline void fillPolygon(SourcePolygon& polygon, const std::vector<Vec3>& vertices, const Vec3& normal) {
  polygon.vertexCount = static_cast<std::int32_t>(vertices.size());
  polygon.vertices = std::make_unique<Vec3[]>(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) polygon.vertices[i] = vertices[i];
  polygon.normal = normal;
}

// A record holding a path through the given positions, tip first; each
// node's direction is the displacement from the node before it.
inline void fillPath(BranchRecord& record, const std::vector<Vec3>& positions) {
  record.head.reset();
  record.tail = nullptr;
  PathNode* last = nullptr;
  for (const Vec3& p : positions) {
    auto node = std::make_unique<PathNode>();
    node->position = p;
    if (last) node->direction = p - last->position;
    PathNode* added = node.get();
    if (last) {
      last->next = std::move(node);
    } else {
      record.head = std::move(node);
    }
    last = added;
  }
  record.tail = last;
}

// The nodes of a record's path, tip first.
inline std::vector<const PathNode*> pathNodes(const BranchRecord& record) {
  std::vector<const PathNode*> nodes;
  for (const PathNode* n = record.head.get(); n; n = n->next.get()) nodes.push_back(n);
  return nodes;
}

// A test with the captured polygons and grown records of its own growths.
class GrowthTest : public ::testing::Test {
 protected:
  LastGrowth lastGrowth;
};

}  // namespace gc::testing
