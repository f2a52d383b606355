/*
 * Calls the module's activation function as a host would and checks the status it returns, the
 * services it looks up and what it writes to the tool record. The tool instance is one object for
 * the whole process, and the first successful call gives it its defaults while later calls leave
 * its values alone. That first call is therefore made in a global test environment, whose results
 * are kept in static members for a test to read. Tests that edit the instance have to put it back
 * for those that follow.
 */
#include "shell/entry_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "host/host_services.h"
#include "shell/fake_host.h"
#include "record/tool_instance.h"

namespace gc {
namespace {

using testing::FakeHost;

// The first entry call of the process happens here, before any test runs,
// so that its effect on the zero-filled record can be checked.
struct FirstEntryCall : ::testing::Environment {
  void SetUp() override {
    // Read before entering, since the call below overwrites the zeros.
    zeroFilledAtLoad = toolInstance().branches == 0 && toolInstance().active == 0;
    FakeHost host;
    GCMeshEditTool tool{};
    result = host.enter(tool);
    // A copy, because later tests change the instance itself.
    afterCall = toolInstance();
  }

  // Starts as false so that the test fails if SetUp never ran. The members are static so that the
  // test can read them without a pointer to the environment.
  static inline bool zeroFilledAtLoad = false;
  static inline int result = -1;
  static inline ToolInstance afterCall{};
};

// The variable exists only for its initializer, which registers the environment before main runs.
// GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] const auto* const firstEntryCall = ::testing::AddGlobalTestEnvironment(new FirstEntryCall);

TEST(FirstEntryCallTest, AppliesTheDefaultsAndActivates) {
  EXPECT_TRUE(FirstEntryCall::zeroFilledAtLoad);
  EXPECT_EQ(FirstEntryCall::result, GC_AFUNC_OK);
  ToolInstance expected = kDefaultToolInstance;
  expected.active = 1;
  const ToolInstance& got = FirstEntryCall::afterCall;
  EXPECT_EQ(got.branches, expected.branches);
  EXPECT_EQ(got.branchThickness, expected.branchThickness);
  EXPECT_EQ(got.trunkInfluence, expected.trunkInfluence);
  EXPECT_EQ(got.testState, 0);
  EXPECT_EQ(got.active, 1);
  EXPECT_EQ(got.dirty, 0);
}

// Unlike the environment above, this fixture does not enter the tool, because the tests differ in
// the version, services and record they pass.
class EntryCallTest : public ::testing::Test {
 protected:
  FakeHost host;
  GCMeshEditTool tool{};
};

TEST_F(EntryCallTest, OtherVersionsAreRefusedAndInstallNothing) {
  for (const int version : {0, 3, 5}) {
    SCOPED_TRACE(version);
    GCMeshEditTool untouched;
    // Filled with a non-zero pattern so that any write shows up in the byte comparison, even one
    // that stores null.
    std::memset(&untouched, 0xA5, sizeof untouched);
    GCMeshEditTool before = untouched;
    EXPECT_EQ(host.enter(untouched, version), GC_AFUNC_BADVERSION);
    EXPECT_EQ(std::memcmp(&before, &untouched, sizeof untouched), 0);
    // No lookups at all means that the version is checked before any service is fetched.
    EXPECT_TRUE(host.lookups.empty());
  }
}

TEST_F(EntryCallTest, FetchesEveryRequiredServiceTransientlyInOrder) {
  ASSERT_EQ(host.enter(tool), GC_AFUNC_OK);
  // A lower bound, because the optional growth report may be looked up too. The loop still
  // requires the first entries to be the required services in their order.
  ASSERT_GE(host.lookups.size(), std::size(FakeHost::kRequiredServices));
  for (size_t i = 0; i < std::size(FakeHost::kRequiredServices); ++i) {
    EXPECT_EQ(host.lookups[i].first, FakeHost::kRequiredServices[i]);
    EXPECT_EQ(host.lookups[i].second, GC_GLOBAL_TRANSIENT);
  }
}

TEST_F(EntryCallTest, AMissingServiceIsReportedAfterAllAreFetched) {
  for (const char* missing : FakeHost::kRequiredServices) {
    SCOPED_TRACE(missing);
    // The assignment replaces the previous name, so exactly one service is missing on each pass.
    host.withheld = {missing};
    host.lookups.clear();
    GCMeshEditTool untouched{};
    EXPECT_EQ(host.enter(untouched), GC_AFUNC_BADGLOBAL);
    EXPECT_EQ(untouched.instance, nullptr);
    EXPECT_EQ(untouched.build, nullptr);
    std::set<std::string> asked;
    for (const auto& lookup : host.lookups) asked.insert(lookup.first);
    // Services listed after the missing one must have been asked for as well, so a failed lookup
    // does not cut the fetching short.
    for (const char* service : FakeHost::kRequiredServices) EXPECT_TRUE(asked.count(service)) << service;
  }
  // The optional growth report is never required.
  host.withheld = {GC_SERVICE_GROWTH_REPORT};
  EXPECT_EQ(host.enter(tool), GC_AFUNC_OK);
  EXPECT_EQ(host::hostServices().growthReport, nullptr);
}

TEST_F(EntryCallTest, LaterCallsKeepTheRecord) {
  ToolInstance& record = toolInstance();
  record.branches = 77;
  record.twigLength = 4.5;
  record.testState = 3;
  record.active = 0;
  ASSERT_EQ(host.enter(tool), GC_AFUNC_OK);
  EXPECT_EQ(record.branches, 77);
  EXPECT_EQ(record.twigLength, 4.5);
  EXPECT_EQ(record.testState, 3);
  EXPECT_EQ(record.active, 0);
  // The instance outlives this test, so it goes back to the defaults, active, for whatever runs
  // next.
  record = kDefaultToolInstance;
  record.active = 1;
}

TEST_F(EntryCallTest, FillsTheToolRecordWithoutMouseCallbacks) {
  ASSERT_EQ(host.enter(tool), GC_AFUNC_OK);
  EXPECT_EQ(tool.instance, &toolInstance());
  const bool installed[] = {tool.done != nullptr,  tool.draw != nullptr,   tool.help != nullptr,
                            tool.dirty != nullptr, tool.count != nullptr,  tool.handle != nullptr,
                            tool.start != nullptr, tool.adjust != nullptr, tool.event != nullptr,
                            tool.panel != nullptr, tool.test != nullptr,   tool.build != nullptr,
                            tool.end != nullptr};
  for (size_t i = 0; i < std::size(installed); ++i) EXPECT_TRUE(installed[i]) << "callback " << i;

  // Whatever the host's record held, the mouse callbacks end up absent.
  GCMeshEditTool stale;
  // A zeroed record would have null mouse callbacks even if activation never wrote them. With this
  // pattern, null can only come from activation.
  std::memset(&stale, 0xA5, sizeof stale);
  ASSERT_EQ(host.enter(stale), GC_AFUNC_OK);
  EXPECT_EQ(stale.down, nullptr);
  EXPECT_EQ(stale.move, nullptr);
  EXPECT_EQ(stale.up, nullptr);
}

TEST_F(EntryCallTest, NoLookupOrToolRecordIsAMissingService) {
  // Called directly because FakeHost::enter supplies both a lookup and a tool record.
  const GCActivateFunc activate = _mod_descrip.servers[0].activate;
  EXPECT_EQ(activate(GC_MESH_EDIT_TOOL_VERSION, nullptr, &tool, nullptr), GC_AFUNC_BADGLOBAL);
  EXPECT_EQ(tool.instance, nullptr);
  EXPECT_EQ(activate(GC_MESH_EDIT_TOOL_VERSION, &FakeHost::lookup, nullptr, nullptr), GC_AFUNC_BADGLOBAL);
}

TEST_F(EntryCallTest, AHostLookupThatThrowsIsAMissingService) {
  const GCGlobalFunc throwing = [](const char*, int) -> void* { throw std::runtime_error("lookup failed"); };
  // Starts as the success code, so the check below fails if the call throws before assigning an
  // answer.
  int answer = GC_AFUNC_OK;
  EXPECT_NO_THROW(answer = _mod_descrip.servers[0].activate(GC_MESH_EDIT_TOOL_VERSION, throwing, &tool, nullptr));
  EXPECT_EQ(answer, GC_AFUNC_BADGLOBAL);
  EXPECT_EQ(tool.build, nullptr) << "nothing is installed";
}

}  // namespace
}  // namespace gc
