#pragma once

#include "host/mesh_edit.h"
#include "output/output_context.h"
#include "shell/tool_instance.h"

namespace gc {

// Writes the context's trees as tubes with their roots: FACE polygons, or
// PTCH patches when subdivide is set.
void writeTubeOutput(OutputContext& context, host::MeshEdit& mesh, bool subdivide, const ToolInstance& instance);

}  // namespace gc
