#include "growth/growth_driver.h"

namespace gc {

int grow(ToolInstance&, host::ProgressMonitor*, int, RandomSource&) { return 0; }

void releaseBranches() {}

}  // namespace gc
