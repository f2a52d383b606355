/*
 * Runs ProgressMonitor against a fake monitor service that writes each call it gets into one
 * shared log, then compares the whole log, so order and number of calls both count. A monitor goes
 * through create, init, steps, done and destroy. The tests cover repeated finishing, leaving it to
 * the destructor, and having no monitor or no service at all.
 */
#include "host/progress_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gc::host {
namespace {

// A monitor service that logs every call; create gives no monitor when asked.
struct MonitorLog {
  // The service holds plain function pointers, whose lambdas cannot capture, so the log and the
  // switch are static and SetUp has to reset them before each test.
  static inline std::vector<std::string> calls;
  static inline bool give = true;
  static inline GCMonitor monitor{
      nullptr,
      [](void*, unsigned int total) { calls.push_back("init " + std::to_string(total)); },
      [](void*, unsigned int steps) {
        calls.push_back("step " + std::to_string(steps));
        return 1;  // a cancel request, which the tool ignores
      },
      [](void*) { calls.push_back("done"); },
  };
  static constexpr GCMonitorFuncs service{
      [](const char* title, const char* text) -> GCMonitor* {
        // Logged before the answer is chosen, so a refused create still leaves its entry.
        calls.push_back("create '" + std::string(title) + "' '" + text + "'");
        return give ? &monitor : nullptr;
      },
      [](GCMonitor*) { calls.push_back("destroy"); },
  };
};

class ProgressMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MonitorLog::calls.clear();
    MonitorLog::give = true;
  }
};

TEST_F(ProgressMonitorTest, FinishesOnceHoweverOftenAskedAndOnDestruction) {
  {
    ProgressMonitor monitor(&MonitorLog::service, "", "Working");
    EXPECT_TRUE(monitor.present());
    monitor.init(6);
    monitor.step();
    monitor.step(3);
    monitor.finish();
    monitor.finish();
    EXPECT_FALSE(monitor.present());
    monitor.step();  // after finish: skipped
  }
  {
    ProgressMonitor left(&MonitorLog::service, "t", "x");
    left.init(1);
  }
  // Two finishes and a destructor leave one done and destroy pair for the first monitor. The
  // second is never finished by hand, so its pair comes from the destructor, with done before
  // destroy.
  EXPECT_EQ(MonitorLog::calls,
            (std::vector<std::string>{"create '' 'Working'", "init 6", "step 1", "step 3", "done", "destroy",
                                      "create 't' 'x'", "init 1", "done", "destroy"}));
}

TEST_F(ProgressMonitorTest, EveryCallIsSkippedWithoutAMonitor) {
  MonitorLog::give = false;
  {
    ProgressMonitor none(&MonitorLog::service, "", "Working");
    EXPECT_FALSE(none.present());
    none.init(4);
    none.step();
    none.finish();
  }
  {
    ProgressMonitor noService(nullptr, "", "Working");
    EXPECT_FALSE(noService.present());
    noService.init(4);
    noService.step();
  }
  // The one entry comes from the first block; a null service has nothing to call.
  EXPECT_EQ(MonitorLog::calls, std::vector<std::string>{"create '' 'Working'"});
}

}  // namespace
}  // namespace gc::host
