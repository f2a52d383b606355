#pragma once

#include "host/plugin_interface.h"
#include "record/tool_instance.h"
#include "shell/tool_state.h"

namespace gc {

// Runs one generation of the tree into the foreground through op.
//
// Does nothing while the tool is inactive. Counts the usable background
// polygons, captures them into the state's last growth, grows the branches at
// the record's regeneration level and writes the output, under a progress
// monitor of `branches` + 4 steps; the state's buildInProgress is set
// meanwhile. Returns null on success (testState 0), or an error text with
// testState 3 so that the host discards the edit: "Need something in BG
// Layer" after an information box when no polygon is usable, "Memory
// allocation error" when the build runs out of memory (or throws anything
// else, which only allocation can); the last growth is then released. No
// exception leaves the call.
const char* buildTree(ToolInstance& instance, ToolState& state, GCMeshEditOp* op) noexcept;

}  // namespace gc
