#include "shell/entry_call.h"

#include "host/host_services.h"
#include "panel/preset_shelf.h"
#include "record/regeneration_level.h"
#include "shell/tool_callbacks.h"
#include "record/tool_instance.h"

namespace gc {

namespace {
// Parameters persist across uses of the tool: the defaults go in only once.
bool defaultsApplied = false;
}  // namespace

int activateTool(int version, GCGlobalFunc global, void* local, void*) {
  if (version != GC_MESH_EDIT_TOOL_VERSION) return GC_AFUNC_BADVERSION;

  ToolInstance& instance = toolInstance();
  if (!defaultsApplied) {
    defaultsApplied = true;
    applyDefaults(instance);
    instance.active = 1;
  }

  if (!global || !host::fetchServices(global, host::hostServices())) return GC_AFUNC_BADGLOBAL;
  if (!local) return GC_AFUNC_BADGLOBAL;

  installToolCallbacks(*static_cast<GCMeshEditTool*>(local), instance);
  subscribePresetShelf(instance);
  return GC_AFUNC_OK;
}

}  // namespace gc
