#include "output/output_step.h"

namespace gc {

int runOutputStep(host::MeshEdit&, ToolInstance&, RandomSource&) { return 0; }

}  // namespace gc
