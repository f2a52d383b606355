/*
 * Answers the host's request for the tool: it checks the version, prepares the record once,
 * fetches the services, then wires callbacks and the shelf to that record. The outer function
 * turns anything thrown into an error code.
 */
#include "shell/entry_call.h"

#include "host/callback_guard.h"
#include "host/host_services.h"
#include "panel/preset_shelf.h"
#include "record/regeneration_level.h"
#include "record/tool_instance.h"
#include "shell/tool_callbacks.h"
#include "shell/tool_state.h"

namespace gc {

namespace {

int activate(int version, GCGlobalFunc global, void* local) {
  if (version != GC_MESH_EDIT_TOOL_VERSION) return GC_AFUNC_BADVERSION;

  ToolInstance& instance = toolInstance();
  ToolState& state = toolState();
  // Parameters persist across uses of the tool: the defaults go in only once.
  if (!state.defaultsApplied) {
    // Set before the services are checked, so a retry after a failed call keeps the record's
    // values.
    state.defaultsApplied = true;
    applyDefaults(instance);
    instance.active = 1;
  }

  if (!global || !host::fetchServices(global, host::hostServices())) return GC_AFUNC_BADGLOBAL;
  if (!local) return GC_AFUNC_BADGLOBAL;

  // Runs after the checks, so a refused call leaves the host's record untouched.
  installToolCallbacks(*static_cast<GCMeshEditTool*>(local), instance);
  subscribePresetShelf(instance, state.lastGrowth);
  return GC_AFUNC_OK;
}

}  // namespace

int activateTool(int version, GCGlobalFunc global, void* local, void*) {
  return host::guarded(GC_AFUNC_BADGLOBAL, [&] { return activate(version, global, local); });
}

}  // namespace gc
