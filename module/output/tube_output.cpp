#include "output/tube_output.h"

namespace gc {

void writeTubeOutput(OutputContext&, host::MeshEdit&, bool, const ToolInstance&) {}

}  // namespace gc
