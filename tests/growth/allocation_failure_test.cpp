// Memory running out during a growth: the record array or any path node.
//
// This test program replaces the global operator new (throwing and nothrow)
// so that a test can make the n-th allocation from now fail. Disarmed, it is
// plain malloc.

#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "growth/paths_report.h"
#include "growth_test_support.h"

namespace {

long allocationsUntilFailure = -1;  // −1: never fail
std::size_t failingSize = 0;        // 0: any size counts

void* allocate(std::size_t size) {
  if (failingSize != 0 && size != failingSize) {
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
  }
  if (allocationsUntilFailure == 0) {
    failingSize = 0;
    allocationsUntilFailure = -1;
    throw std::bad_alloc();
  }
  if (allocationsUntilFailure > 0) --allocationsUntilFailure;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace gc::testing {
namespace {

class AllocationFailure : public GrowthTest {
 protected:
  void SetUp() override {
    loadObjCrown(std::filesystem::path(GC_SOURCE_DIR) / "samples" / "round.obj", mesh);
    instance.branches = 20;
    captureBackground(mesh, instance, lastGrowth);
  }
  void TearDown() override {
    allocationsUntilFailure = -1;
    failingSize = 0;
    GrowthTest::TearDown();
  }
  // Grows with the n-th allocation from now failing.
  int growFailingAt(long n) {
    RandomSource generator(1);
    allocationsUntilFailure = n;
    const int result = growInto(lastGrowth, instance, generator);
    allocationsUntilFailure = -1;
    return result;
  }
  // Allocations of one whole growth.
  long allocationsOfAGrowth() {
    RandomSource generator(1);
    allocationsUntilFailure = 1L << 40;
    EXPECT_EQ(growInto(lastGrowth, instance, generator), 0);
    const long used = (1L << 40) - allocationsUntilFailure;
    allocationsUntilFailure = -1;
    return used;
  }

  FakeMesh mesh;
  ToolInstance instance = kDefaultToolInstance;
};

TEST_F(AllocationFailure, AnyFailedAllocationFailsTheGrowthAndLeavesNoRecords) {
  RandomSource reference(1);
  ASSERT_EQ(growInto(lastGrowth, instance, reference), 0);
  const std::string complete = pathsReport(lastGrowth.branches, instance.backgroundTop, 0);

  // With the crown laid flat afresh (a failure may come while laying it flat)
  // and with it kept from the growth before.
  for (const bool keptFlat : {false, true}) {
    const auto prepare = [&] {
      if (!keptFlat) lastGrowth.flatPolygons.clear();
    };
    prepare();
    const long total = allocationsOfAGrowth();
    ASSERT_GT(total, 50);
    // The record array (the first allocation), then nodes of tips, trunks and branches.
    for (long n : {0L, 1L, 2L, total / 3, total / 2, total - 1}) {
      prepare();
      EXPECT_EQ(growFailingAt(n), 1) << n << (keptFlat ? ", kept flat" : "");
      EXPECT_FALSE(lastGrowth.branches.records) << n;
      EXPECT_EQ(lastGrowth.branches.count, 0) << n;
      // The next growth starts clean and gives the whole tree.
      prepare();
      RandomSource generator(1);
      ASSERT_EQ(growInto(lastGrowth, instance, generator), 0);
      EXPECT_EQ(pathsReport(lastGrowth.branches, instance.backgroundTop, 0), complete) << n;
    }
  }
}

TEST_F(AllocationFailure, ACaptureWithoutMemoryForItsRecordsCapturesNothing) {
  host::MeshEdit edit(mesh.op());
  allocationsUntilFailure = 0;
  capturePolygons(lastGrowth.polygons, instance.sourcePolygonCount, edit);
  allocationsUntilFailure = -1;
  EXPECT_FALSE(lastGrowth.polygons.records);
  // The growth then finds no polygons and grows nothing.
  RandomSource generator(1);
  EXPECT_EQ(growInto(lastGrowth, instance, generator), 0);
  EXPECT_FALSE(lastGrowth.branches.records);
  EXPECT_EQ(generator.state(), 1u);
}

TEST_F(AllocationFailure, APolygonWithoutMemoryForItsVerticesIsEmpty) {
  // The first allocation of three vertices: the first polygon's vertex array.
  host::MeshEdit edit(mesh.op());
  failingSize = 3 * sizeof(Vec3);
  allocationsUntilFailure = 0;
  capturePolygons(lastGrowth.polygons, instance.sourcePolygonCount, edit);
  allocationsUntilFailure = -1;
  ASSERT_TRUE(lastGrowth.polygons.records);
  const SourcePolygon& first = lastGrowth.polygons.records[0];
  EXPECT_EQ(first.vertexCount, 3);
  EXPECT_FALSE(first.vertices);
  EXPECT_TRUE(lastGrowth.polygons.records[1].vertices);
  RandomSource generator(1);
  EXPECT_EQ(growInto(lastGrowth, instance, generator), 0);
}

}  // namespace
}  // namespace gc::testing
