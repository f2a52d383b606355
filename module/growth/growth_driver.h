#pragma once

#include "geometry/random_source.h"
#include "host/progress_monitor.h"
#include "record/tool_instance.h"

namespace gc {

// Runs one growth over the captured polygons into the module's branch
// records. level is the record's regenLevel: at 2, existing records are kept.
// Returns 1 when memory ran out (nothing half-grown is left), otherwise 0.
int grow(ToolInstance& instance, host::ProgressMonitor* monitor, int level, RandomSource& generator);

// Destroys the module's branch records; harmless when there are none.
void releaseBranches();

}  // namespace gc
