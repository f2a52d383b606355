#include "shell/build_driver.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "growth/background_capture.h"
#include "growth/growth_driver.h"
#include "growth/growth_settings.h"
#include "growth/paths_report.h"
#include "host/host_services.h"
#include "host/info_messages.h"
#include "host/mesh_edit.h"
#include "host/progress_monitor.h"
#include "output/output_settings.h"
#include "output/output_step.h"
#include "record/regeneration_level.h"

namespace gc {

namespace {

constexpr const char* kNoPolygonsError = "Need something in BG Layer";
constexpr const char* kMemoryError = "Memory allocation error";

// Sets the flag for the life of one build, whichever way it returns.
class BuildInProgress {
 public:
  explicit BuildInProgress(bool& flag) : flag_(flag) { flag_ = true; }
  BuildInProgress(const BuildInProgress&) = delete;
  BuildInProgress& operator=(const BuildInProgress&) = delete;
  ~BuildInProgress() { flag_ = false; }

 private:
  bool& flag_;
};

// branches + 4, kept inside the monitor's unsigned range whatever a preset
// brought into `branches`.
unsigned int monitorTotal(std::int32_t branches) {
  const std::int64_t total = std::int64_t{branches} + 4;
  return static_cast<unsigned int>(
      std::clamp<std::int64_t>(total, 0, std::numeric_limits<unsigned int>::max()));
}

// Background polygons that are FACEs of three or more points.
int usablePolygonCount(const host::MeshEdit& mesh) {
  int count = mesh.backgroundPolygonCount();
  mesh.scanBackground([&count](const GCPolygonInfo& polygon) {
    if (polygon.type != GC_TYPE_FACE || polygon.pointCount < 3) --count;
    return true;
  });
  return count;
}

// Hands the grown paths to a host that asked for them, with the generator's
// state as the growth left it.
void reportGrowth(const ToolState& state, double backgroundTop) {
  const GCGrowthReportFuncs* report = host::hostServices().growthReport;
  if (!report || !report->grown) return;
  const std::string json = pathsReport(state.lastGrowth.branches, backgroundTop, state.generator.state());
  report->grown(json.c_str(), json.size());
}

// Hands the output trees to a host that asked for them.
void reportOutputTrees(const GCGrowthReportFuncs& report, const OutputTreeReport& trees, std::int32_t randomSeed) {
  const GCOutputTrees out{trees.nodes.data(), trees.nodes.size(), trees.referenceLength, trees.vBase, randomSeed};
  report.written(&out);
}

const char* failBuild(ToolInstance& instance, host::ProgressMonitor& monitor, const char* error) {
  instance.testState = GC_TEST_REJECT;
  monitor.finish();
  return error;
}

// Steps after the monitor is made; the caller owns the flag and the monitor.
const char* runBuild(ToolInstance& instance, ToolState& state, GCMeshEditOp* op, host::ProgressMonitor& monitor) {
  monitor.init(monitorTotal(instance.branches));

  host::MeshEdit mesh(op);
  const int usable = usablePolygonCount(mesh);
  monitor.step(1);

  if (usable <= 0) {
    instance.testState = GC_TEST_REJECT;
    host::showInformation("Need some polygons in the background layer.", "SubD needs to be converted to polygons.");
    monitor.finish();
    return kNoPolygonsError;
  }

  instance.sourcePolygonCount = usable;
  capturePolygons(state.lastGrowth.polygons, usable, mesh);

  const GrowthRun run{state.generator, monitor.present() ? &monitor : nullptr, instance.regenLevel, state.searchMode};
  if (grow(state.lastGrowth, growthSettings(instance), growthRecordFields(instance), run) == 1) {
    return failBuild(instance, monitor, kMemoryError);
  }
  reportGrowth(state, instance.backgroundTop);

  const GCGrowthReportFuncs* report = host::hostServices().growthReport;
  if (report && report->written) {
    OutputTreeReport trees;
    runOutputStep(mesh, state.lastGrowth.branches, outputSettings(instance), state.generator, &trees);
    reportOutputTrees(*report, trees, instance.randomSeed);
  } else {
    runOutputStep(mesh, state.lastGrowth.branches, outputSettings(instance), state.generator);
  }

  monitor.step(1);
  instance.testState = GC_TEST_NOTHING;
  monitor.finish();
  return nullptr;
}

}  // namespace

const char* buildTree(ToolInstance& instance, ToolState& state, GCMeshEditOp* op) noexcept {
  if (instance.active == 0) return nullptr;

  const BuildInProgress inProgress(state.buildInProgress);
  rearmLevel();
  host::ProgressMonitor monitor(host::hostServices().monitor, "", "Randomising positions...");
  try {
    return runBuild(instance, state, op, monitor);
  } catch (...) {
    // No exception may reach the host. Half-grown paths must not be reused by
    // a later level-2 build or drawn in a preset picture.
    releaseLastGrowth(state.lastGrowth);
    return failBuild(instance, monitor, kMemoryError);
  }
}

}  // namespace gc
