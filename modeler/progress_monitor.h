#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::modeler {

// What one progress monitor saw, kept after it is destroyed.
struct MonitorRecord {
  std::string title;
  std::string text;
  unsigned int total = 0;
  unsigned int done = 0;  // steps advanced so far
  bool finished = false;  // done() was called
  bool destroyed = false;
};

// ProgressMonitors: the "LWM: Dynamic Monitor" service.
//
// Every monitor is recorded. When drawing is on (the command turns it on when
// its stream is a terminal) a monitor is drawn as a one-line bar that redraws
// in place and is cleared when it finishes. A step never asks to cancel. One
// service is active at a time.
class ProgressMonitors {
 public:
  ProgressMonitors(std::ostream& out, bool draw);
  ProgressMonitors(const ProgressMonitors&) = delete;
  ProgressMonitors& operator=(const ProgressMonitors&) = delete;
  ~ProgressMonitors();

  const GCMonitorFuncs* functions() const;
  const std::vector<MonitorRecord>& monitors() const { return records_; }

 private:
  struct Live;
  static ProgressMonitors& active();
  void draw(const MonitorRecord& record);
  void clear();

  std::ostream& out_;
  bool draw_;
  std::vector<MonitorRecord> records_;
  std::vector<std::unique_ptr<Live>> live_;
};

}  // namespace gc::modeler
