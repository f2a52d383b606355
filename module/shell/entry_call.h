#pragma once

#include "host/plugin_interface.h"

namespace gc {

// The server's entry point, called each time the user picks the tool.
//
// Checks the interface version, fills the record with its defaults on the
// first call of the process, fetches the host services, fills the host's tool
// record (local, a GCMeshEditTool) and subscribes to the presets shelf.
// Returns GC_AFUNC_OK, GC_AFUNC_BADVERSION for any version but 4, or
// GC_AFUNC_BADGLOBAL when a required service (or the host's lookup or tool
// record) is missing, and also should anything throw on the way.
int activateTool(int version, GCGlobalFunc global, void* local, void* serverData);

}  // namespace gc
