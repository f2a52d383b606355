/*
 * Connects the host's callbacks to the record and the shared tool state. Events and start switch
 * the tool on, build hands over to the build driver, and test reports the result the build left in
 * testState. Dirty asks for a redraw, which draw then acknowledges. Done and end both release the
 * last growth.
 */
#include "shell/tool_callbacks.h"

#include "growth/last_growth.h"
#include "host/callback_guard.h"
#include "panel/tool_panel.h"
#include "record/regeneration_level.h"
#include "shell/build_driver.h"
#include "shell/tool_state.h"

namespace gc {

namespace {

// The host hands back the instance installed with the callbacks.
ToolInstance& recordOf(void* instance) { return *static_cast<ToolInstance*>(instance); }

void toolDone(void*) { releaseLastGrowth(toolState().lastGrowth); }

void toolDraw(void* instance, GCToolDraw*) {
  ToolInstance& record = recordOf(instance);
  // An inactive tool keeps its dirty flag, so the redraw request survives until it is active
  // again.
  if (record.active == 1) record.dirty = 0;
}

const char* toolHelp(void*, const GCToolEvent*) { return "Grovecraft Tool"; }

int toolDirty(void* instance) { return recordOf(instance).dirty != 0 ? GC_DIRTY_WIREFRAME | GC_DIRTY_HELPTEXT : 0; }

int toolCount(void*, const GCToolEvent*) { return 0; }

int toolHandle(void*, const GCToolEvent*, int, double[3]) { return 0; }

int toolStart(void* instance, const GCToolEvent*) {
  ToolInstance& record = recordOf(instance);
  if (record.active == 0) record.active = 1;
  return 1;
}

int toolAdjust(void*, const GCToolEvent*, int) { return 0; }

void handleEvent(ToolInstance& record, int code) {
  switch (code) {
    case GC_EVENT_DROP:
      record.active = 0;
      // Dropping the tool also makes the next test answer reject.
      record.testState = GC_TEST_REJECT;
      break;
    case GC_EVENT_RESET:
      applyDefaults(record);
      // Must follow applyDefaults, which overwrites the tool state too and would discard both
      // flags if it ran later.
      record.active = 1;
      record.dirty = 1;
      break;
    case GC_EVENT_ACTIVATE:
      record.active = 1;
      record.dirty = 1;
      refreshToolPanel();
      break;
    default:
      break;
  }
}

void toolEvent(void* instance, int code) {
  host::guarded([&] { handleEvent(recordOf(instance), code); });
}

GCPanelID toolPanel(void* instance) {
  return host::guarded<GCPanelID>(nullptr, [&] { return createToolPanel(recordOf(instance)); });
}

int toolTest(void* instance) {
  // While a build runs its outcome is unknown, so the stored testState, perhaps from an earlier
  // build, is not reported.
  return toolState().buildInProgress ? GC_TEST_REJECT : recordOf(instance).testState;
}

// Needs no guard here because buildTree is noexcept.
const char* toolBuild(void* instance, GCMeshEditOp* op) { return buildTree(recordOf(instance), toolState(), op); }

void toolEnd(void* instance, int) {
  ToolInstance& record = recordOf(instance);
  releaseLastGrowth(toolState().lastGrowth);
  record.testState = GC_TEST_NOTHING;
  // With active at 0, buildTree returns at once until start, reset or activate sets it again.
  record.active = 0;
}

}  // namespace

void installToolCallbacks(GCMeshEditTool& tool, ToolInstance& instance) {
  tool.instance = &instance;
  tool.done = toolDone;
  tool.draw = toolDraw;
  tool.help = toolHelp;
  tool.dirty = toolDirty;
  tool.count = toolCount;
  tool.handle = toolHandle;
  tool.start = toolStart;
  tool.adjust = toolAdjust;
  tool.down = nullptr;
  tool.move = nullptr;
  tool.up = nullptr;
  tool.event = toolEvent;
  tool.panel = toolPanel;
  tool.test = toolTest;
  tool.build = toolBuild;
  tool.end = toolEnd;
}

}  // namespace gc
