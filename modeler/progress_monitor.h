#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "modeler/progress_line.h"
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
// its stream is a terminal) a monitor is drawn on the progress line as a bar,
// cleared when it finishes. The host's own stages after the module's
// monitor (the output arriving, recording, writing) show on the same line.
// A step never asks to cancel. One service is active at a time.
class ProgressMonitors {
 public:
  ProgressMonitors(std::ostream& out, bool draw, ProgressLine::Clock now = std::chrono::steady_clock::now);
  ProgressMonitors(const ProgressMonitors&) = delete;
  ProgressMonitors& operator=(const ProgressMonitors&) = delete;
  ~ProgressMonitors();

  const GCMonitorFuncs* functions() const;
  const std::vector<MonitorRecord>& monitors() const { return records_; }

  // Shows a stage of the host's own ("output: 120000 points").
  void stage(std::string text) { line_.show(std::move(text)); }
  // Clears the line, before messages or when the work is done.
  void clear() { line_.clear(); }
  const ProgressLine& line() const { return line_; }

 private:
  struct Live;
  static ProgressMonitors& active();
  void draw(const MonitorRecord& record);

  ProgressLine line_;
  std::vector<MonitorRecord> records_;
  std::vector<std::unique_ptr<Live>> live_;
};

}  // namespace gc::modeler
