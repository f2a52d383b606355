#pragma once

#include "host/plugin_interface.h"

namespace gc::host {

// ProgressMonitor: the build's progress monitor, or none.
//
// Every call is skipped when the host gave no monitor. finish() calls the
// monitor's done and destroys it; it is safe to call more than once, and the
// destructor finishes a monitor that is still open.
class ProgressMonitor {
 public:
  ProgressMonitor() = default;
  ProgressMonitor(const GCMonitorFuncs* service, const char* title, const char* text)
      : service_(service), monitor_(service ? service->create(title, text) : nullptr) {}
  ProgressMonitor(const ProgressMonitor&) = delete;
  ProgressMonitor& operator=(const ProgressMonitor&) = delete;
  ~ProgressMonitor() { finish(); }

  bool present() const { return monitor_ != nullptr; }

  void init(unsigned int total) {
    if (monitor_) monitor_->init(monitor_->data, total);
  }

  // Advances by steps; the host's cancel answer is not used.
  void step(unsigned int steps = 1) {
    if (monitor_) monitor_->step(monitor_->data, steps);
  }

  void finish() {
    if (!monitor_) return;
    monitor_->done(monitor_->data);
    service_->destroy(monitor_);
    monitor_ = nullptr;
  }

 private:
  const GCMonitorFuncs* service_ = nullptr;
  GCMonitor* monitor_ = nullptr;
};

}  // namespace gc::host
