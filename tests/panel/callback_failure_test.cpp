// The panel's and the shelf's callbacks when memory runs out or a host table
// throws: nothing may reach the host, and the record stays whole.
//
// This test program replaces the global operator new so that a test can make
// the n-th allocation from now fail. Disarmed, it is plain malloc.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

#include "host/host_services.h"
#include "panel/fake_panel_host.h"
#include "panel/grown_scene.h"
#include "panel/panel_buttons.h"
#include "panel/preset_shelf.h"
#include "panel/tool_panel.h"
#include "record/tool_instance.h"

namespace {

long allocationsUntilFailure = -1;  // −1: never fail

void* allocate(std::size_t size) {
  if (allocationsUntilFailure == 0) {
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

namespace gc {
namespace {

using testing::FakePanelHost;
using testing::FakePresetStream;

class CallbackFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = kDefaultToolInstance;
    instance.active = 1;
    ASSERT_NE(createToolPanel(instance), nullptr);
    subscribePresetShelf(instance, scene);
  }
  void TearDown() override {
    allocationsUntilFailure = -1;
    destroyToolPanel(nullptr);
  }

  // Runs call with the n-th allocation from now failing, for n = 0, 1, …
  // until a run makes no allocation fail; check sees the state after each
  // run. Returns the number of runs in which an allocation failed.
  template <typename Call, typename Check>
  int failEachAllocationInTurn(Call call, Check check) {
    int failed = 0;
    for (long n = 0;; ++n) {
      allocationsUntilFailure = n;
      EXPECT_NO_THROW(call()) << "allocation " << n;
      const bool reached = allocationsUntilFailure == -1;
      allocationsUntilFailure = -1;
      check(n);
      if (!reached) return failed;
      ++failed;
    }
  }

  FakePanelHost host;
  ToolInstance instance{};
  LastGrowth scene;
};

TEST_F(CallbackFailure, ARefusedPresetWhoseComplaintCannotBeHadChangesNothing) {
  instance.branches = 77;
  const ToolInstance before = instance;
  FakePresetStream damaged = host.savePreset();
  damaged.words.resize(30);
  const FakePanelHost::Subscription& s = host.lastSubscription();

  const int failed = failEachAllocationInTurn(
      [&] {
        const GCLoadState load = damaged.loadState();
        s.load(s.userData, &load, "broken.preset", nullptr);
      },
      [&](long n) {
        EXPECT_EQ(instance.branches, before.branches) << n;
        EXPECT_EQ(instance.testState, before.testState) << n;
        EXPECT_EQ(instance.active, before.active) << n;
      });
  EXPECT_GT(failed, 0) << "the refusal must allocate its complaint";
  EXPECT_EQ(host.refreshes, 0);
}

TEST_F(CallbackFailure, AddPresetWhileThePictureCannotBeHadAddsAtMostOnePreset) {
  testing::setCapturedPolygons(scene, {{{-1, 0, -1}, {1, 2, 1}, {1, 0, 0}}});
  testing::setGrownPaths(scene, {{{0, 2, 0}, {0, 0, 0}}});
  host.shelfOpen = true;

  // The fake host makes its pictures with new, so its image service throws.
  const int failed = failEachAllocationInTurn(
      [&] {
        host.presetsAdded.clear();
        addPreset(host.panelHandle(), 32799);
      },
      [&](long n) { EXPECT_LE(host.presetsAdded.size(), 1u) << n; });
  EXPECT_GT(failed, 0);
  EXPECT_EQ(host.presetsAdded.size(), 1u) << "the last run, with memory, adds the preset";
}

// Host tables that throw something other than std::bad_alloc.
struct ThrowingStreams {
  static int readThrows(void*, std::int32_t*, int) { throw std::runtime_error("stream closed"); }
  static int readFloatThrows(void*, float*, int) { throw std::runtime_error("stream closed"); }
  static int writeThrows(void*, const std::int32_t*, int) { throw std::runtime_error("disk full"); }
  static int writeFloatThrows(void*, const float*, int) { throw std::runtime_error("disk full"); }
};

TEST_F(CallbackFailure, ShelfStreamsThatThrowReachNoFurtherThanTheCallback) {
  instance.branches = 77;
  const FakePanelHost::Subscription& s = host.lastSubscription();
  const GCLoadState load{nullptr, &ThrowingStreams::readThrows, &ThrowingStreams::readFloatThrows};
  const GCSaveState save{nullptr, &ThrowingStreams::writeThrows, &ThrowingStreams::writeFloatThrows};

  EXPECT_NO_THROW(s.load(s.userData, &load, "tree.preset", nullptr));
  EXPECT_EQ(instance.branches, 77) << "a load that throws applies nothing";
  EXPECT_NO_THROW(s.save(s.userData, &save, "tree.preset"));
}

TEST_F(CallbackFailure, APanelRefreshThatThrowsStopsAtTheLoadCallback) {
  // A preset load refreshes the panel last, after the preset is applied.
  GCPanelFuncs throwing = *host::hostServices().panel;
  throwing.viewRefresh = [](GCPanelID) { throw std::runtime_error("panel gone"); };
  const GCPanelFuncs* kept = host::hostServices().panel;
  host::hostServices().panel = &throwing;

  instance.branches = 321;
  FakePresetStream saved = host.savePreset();
  instance.branches = 5;
  EXPECT_NO_THROW(host.applyPreset(saved));
  host::hostServices().panel = kept;
  EXPECT_EQ(instance.branches, 321);
}

}  // namespace
}  // namespace gc
