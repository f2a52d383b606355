/*
 * Offers progress monitors to a module as a table of plain functions and draws them on one shared
 * ProgressLine. Creating a monitor adds a record and a heap-allocated Live; init, step and done
 * receive that Live back as data, look up its record, and redraw or clear the line. The lambdas
 * capture nothing, so they find the service through activeMonitors and may be called only while
 * one exists. A record stays after its monitor is destroyed.
 */
#include "modeler/progress_monitor.h"

#include <algorithm>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

ProgressMonitors* activeMonitors = nullptr;
constexpr int kBarWidth = 30;

}  // namespace

// A monitor handed to the module; its data is the monitor itself.
struct ProgressMonitors::Live {
  GCMonitor monitor{};
  // An index, not a pointer, so that it stays right while records_ grows.
  std::size_t record = 0;
};

ProgressMonitors::ProgressMonitors(std::ostream& out, bool draw, ProgressLine::Clock now)
    : line_(out, draw, std::move(now)) {
  if (activeMonitors) throw ModelerError("a monitor service is already active");
  activeMonitors = this;
}

ProgressMonitors::~ProgressMonitors() {
  line_.clear();
  if (activeMonitors == this) activeMonitors = nullptr;
}

ProgressMonitors& ProgressMonitors::active() { return *activeMonitors; }

void ProgressMonitors::draw(const MonitorRecord& record) {
  if (!line_.drawing()) return;
  const unsigned total = std::max(record.total, 1u);
  const unsigned done = std::min(record.done, total);
  // 5 of 8 steps fill 5 * 30 / 8 = 18 of the 30 cells; the product is widened first so that a
  // large count cannot overflow. A total of 0 was raised to 1 above, which avoids dividing by
  // zero.
  const int filled = static_cast<int>(static_cast<unsigned long long>(done) * kBarWidth / total);
  line_.show((record.text.empty() ? record.title : record.text) + " [" + std::string(filled, '#') +
             std::string(kBarWidth - filled, ' ') + "] " + std::to_string(done) + '/' + std::to_string(total));
}

const GCMonitorFuncs* ProgressMonitors::functions() const {
  static const GCMonitorFuncs table = {
      [](const char* title, const char* text) -> GCMonitor* {
        ProgressMonitors& self = active();
        auto live = std::make_unique<Live>();
        live->record = self.records_.size();
        self.records_.push_back({title ? title : "", text ? text : ""});
        live->monitor.data = live.get();
        live->monitor.init = [](void* data, unsigned total) {
          MonitorRecord& record = active().records_[static_cast<Live*>(data)->record];
          record.total = total;
          record.done = 0;
          active().draw(record);
        };
        live->monitor.step = [](void* data, unsigned steps) {
          MonitorRecord& record = active().records_[static_cast<Live*>(data)->record];
          record.done += steps;
          active().draw(record);
          return 0;
        };
        live->monitor.done = [](void* data) {
          active().records_[static_cast<Live*>(data)->record].finished = true;
          active().clear();
        };
        // The module gets the address of a member of a heap object, which does not move when live_
        // grows.
        return &self.live_.emplace_back(std::move(live))->monitor;
      },
      [](GCMonitor* monitor) {
        ProgressMonitors& self = active();
        for (auto it = self.live_.begin(); it != self.live_.end(); ++it) {
          if (&(*it)->monitor == monitor) {
            self.records_[(*it)->record].destroyed = true;
            self.live_.erase(it);
            return;
          }
        }
      },
  };
  return &table;
}

}  // namespace gc::modeler
