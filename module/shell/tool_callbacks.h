#pragma once

#include "host/plugin_interface.h"
#include "record/tool_instance.h"

namespace gc {

// Fills the host's tool record: instance as the tool's instance and every
// callback the tool answers. The tool has no mouse down, move or up callback,
// so those stay null. No callback lets an exception reach the host: those
// that can throw (the event, panel and build callbacks) are guarded, and the
// rest neither allocate nor call anything that throws.
void installToolCallbacks(GCMeshEditTool& tool, ToolInstance& instance);

}  // namespace gc
