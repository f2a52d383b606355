#include "modeler/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "modeler/progress_monitor.h"

namespace gc::modeler {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct ManualClock {
  std::chrono::steady_clock::time_point now{};
  ProgressLine::Clock reader() {
    return [this] { return now; };
  }
};

TEST(ProgressLineTest, RedrawsAtMostTenTimesASecondAndShowsTheLatestText) {
  ManualClock clock;
  std::ostringstream out;
  ProgressLine line(out, true, clock.reader());
  line.show("growth 0");
  for (int i = 1; i <= 1000; ++i) {
    clock.now += 1ms;  // a thousand changes in one second
    line.show("growth " + std::to_string(i));
  }
  EXPECT_EQ(line.draws(), 11);  // the first, then one every 100 ms
  EXPECT_EQ(out.str().substr(out.str().rfind('\r')), "\r\033[Kgrowth 1000");

  clock.now += 50ms;
  line.show("writing");  // too soon: kept, not drawn
  EXPECT_EQ(line.draws(), 11);
  clock.now += 50ms;
  line.show("writing: 1 MiB");
  EXPECT_EQ(line.draws(), 12);
  line.clear();
  EXPECT_EQ(out.str().substr(out.str().size() - 4), "\r\033[K");
}

TEST(ProgressLineTest, WritesNothingWhenDrawingIsOff) {
  std::ostringstream out;
  ProgressLine line(out, false);
  line.show("growth");
  line.clear();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(line.draws(), 0);
}

// The module steps its bar once per branch; the terminal sees a few lines.
TEST(ProgressLineTest, AMonitorSteppedThousandsOfTimesDrawsOnlyOnTheInterval) {
  ManualClock clock;
  std::ostringstream out;
  {
    ProgressMonitors monitors(out, true, clock.reader());
    GCMonitor* monitor = monitors.functions()->create("Growing", nullptr);
    monitor->init(monitor->data, 8004);
    for (int i = 0; i < 8004; ++i) {
      clock.now += 100us;
      monitor->step(monitor->data, 1);
    }
    monitor->done(monitor->data);
    monitors.functions()->destroy(monitor);
    EXPECT_EQ(monitors.line().draws(), 9);  // 0.8 s of steps
    EXPECT_EQ(monitors.monitors()[0].done, 8004u);
  }
  EXPECT_LT(out.str().size(), 1000u);
}

}  // namespace
}  // namespace gc::modeler
