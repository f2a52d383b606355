#pragma once

#include "host/plugin_interface.h"
#include "record/tool_instance.h"

namespace gc {

// Runs one generation of the tree into the foreground through op.
//
// Does nothing while the tool is inactive. Counts the usable background
// polygons, captures them, grows the branches at the record's regeneration
// level and writes the output, under a progress monitor of `branches` + 4
// steps. Returns null on success (testState 0), or an error text with
// testState 3 so that the host discards the edit: "Need something in BG
// Layer" after an information box when no polygon is usable, "Memory
// allocation error" when the growth runs out of memory.
const char* buildTree(ToolInstance& instance, GCMeshEditOp* op);

// True while buildTree runs; the test callback then answers 3.
bool buildInProgress();

}  // namespace gc
