/*
 * Checks when a module is accepted or refused, and that one which started is shut down exactly
 * once. Hand-made descriptors go through LoadedModule::attach, and their start-up and shut-down
 * functions count their calls, so the counts show how far loading went. The counters are shared by
 * the tests in this file and must be reset before each use. The last tests go through
 * LoadedModule::open, which takes a path.
 */
#include "modeler/module_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "modeler/modeler_error.h"
#include "modeler/fake_tool_module.h"

namespace gc::modeler {
namespace {

using ::testing::HasSubstr;

int startups = 0;
int shutdowns = 0;

// The token 7 is never dereferenced here; countedShutdown checks that this same value is handed
// back to it.
void* countedStartup() {
  ++startups;
  return reinterpret_cast<void*>(std::uintptr_t{7});
}
// A null token means that start-up failed. No shut-down may follow, as there is no token to give
// back.
void* failedStartup() {
  ++startups;
  return nullptr;
}
void countedShutdown(void* token) {
  EXPECT_EQ(token, reinterpret_cast<void*>(std::uintptr_t{7}));
  ++shutdowns;
}

// The first record has the right class with the wrong name, the second the right name with the
// wrong class, so a match on only one of the two would be caught. The null record ends the list.
const GCServerRecord kOtherServers[] = {{"MeshEditTool", "Some Other Tool", testing::fake_tool_detail::activate, nullptr},
                                        {"LayoutGeneric", "Grovecraft 1.5", testing::fake_tool_detail::activate, nullptr},
                                        {nullptr, nullptr, nullptr, nullptr}};

GCModuleDescriptor descriptor(std::uint32_t sync, std::uint32_t version, void* (*startup)(),
                              const GCServerRecord* servers) {
  return {sync, version, GC_MODULE_MACHINE_TYPE, startup, countedShutdown, servers};
}

class ModuleLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { startups = shutdowns = 0; }
};

TEST_F(ModuleLoaderTest, RefusesABadDescriptorNamingTheModule) {
  // The sync word and the version are checked before start-up, hence the zero counts in those
  // cases. The server is looked up after it, so that refusal has to undo the start.
  const struct {
    const char* what;
    GCModuleDescriptor descriptor;
    const char* message;
    int startupsCalled;
    int shutdownsCalled;  // a module that started is shut down again when refused
  } cases[] = {
      {"sync", descriptor(0x19941204u, 3, countedStartup, testing::fake_tool_detail::kServers),
       "synchronisation word 0x19941204, expected 0x04121994", 0, 0},
      {"version", descriptor(GC_MODULE_SYNC, 2, countedStartup, testing::fake_tool_detail::kServers),
       "system version 2 is not supported", 0, 0},
      {"start-up", descriptor(GC_MODULE_SYNC, 3, failedStartup, testing::fake_tool_detail::kServers),
       "start-up failed", 1, 0},
      {"server", descriptor(GC_MODULE_SYNC, 3, countedStartup, kOtherServers),
       "no MeshEditTool server named \"Grovecraft 1.5\"", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole test, so each case needs its own reset.
    startups = shutdowns = 0;
    try {
      LoadedModule::attach(&c.descriptor, "test.p");
      ADD_FAILURE() << "loaded";
    } catch (const ModelerError& e) {
      EXPECT_THAT(e.what(), HasSubstr("test.p: "));
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    EXPECT_EQ(startups, c.startupsCalled);
    EXPECT_EQ(shutdowns, c.shutdownsCalled);
  }
}

TEST_F(ModuleLoaderTest, FindsTheServerAndShutsDownOnce) {
  const GCModuleDescriptor good = descriptor(GC_MODULE_SYNC, 3, countedStartup, testing::fake_tool_detail::kServers);
  {
    LoadedModule module = LoadedModule::attach(&good, "good");
    // The move hands over the duty to shut down. Both objects leave the scope together, and the
    // count of 1 afterwards shows that the moved-from one did nothing.
    LoadedModule moved = std::move(module);
    EXPECT_STREQ(moved.server().name, "Grovecraft 1.5");
    EXPECT_EQ(startups, 1);
    EXPECT_EQ(shutdowns, 0);
  }
  EXPECT_EQ(shutdowns, 1);
}

TEST_F(ModuleLoaderTest, FileErrorsNameTheFile) {
  try {
    LoadedModule::open("/nonexistent/grovecraft.p");
    FAIL() << "loaded";
  } catch (const ModelerError& e) {
    EXPECT_THAT(e.what(), HasSubstr("/nonexistent/grovecraft.p: cannot be loaded as a module"));
  }
}

#ifdef GC_PLUGIN_PATH
TEST_F(ModuleLoaderTest, OpensThePlugInFile) {
  // Needs a real module file, so the test exists only in builds that define GC_PLUGIN_PATH.
  const LoadedModule module = LoadedModule::open(GC_PLUGIN_PATH);
  EXPECT_STREQ(module.server().className, "MeshEditTool");
  EXPECT_STREQ(module.server().name, "Grovecraft 1.5");
}
#endif

}  // namespace
}  // namespace gc::modeler
