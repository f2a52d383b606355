#pragma once

#include "geometry/random_source.h"
#include "host/mesh_edit.h"
#include "record/tool_instance.h"

namespace gc {

// The last stage of a build: reseeds (for a non-zero seed), builds the node
// trees from the module's branch records, and writes them into the
// foreground through mesh. Returns 0.
int runOutputStep(host::MeshEdit& mesh, ToolInstance& instance, RandomSource& generator);

}  // namespace gc
