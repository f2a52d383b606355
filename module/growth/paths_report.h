#pragma once

#include <cstdint>
#include <string>

#include "growth/branch_record.h"

namespace gc {

// The grown paths as a JSON document, for inspection and for the command's
// --paths file.
//
// {"backgroundTop": …, "stateAfterGrowth": …, "records": [{"freeStanding",
// "attached", "crown", "segmentsGrown", "step", "thickness",
// "centreFraction", "tipNormal", "direction", "path": [{"position",
// "direction", "thickness", "stepIndex", "joinCount", "sideBranch"}, …]}, …]}
// Records in array order, each path from its tip on; sideBranch is the index
// of the joined record or null. Doubles in shortest round-trip form, written
// as fixed point for exponents −4 … 15 (with ".0" when integral) and as
// d.ddde±XX otherwise; a non-finite double is written as null.
std::string pathsReport(const GrownBranches& branches, double backgroundTop, std::uint32_t generatorState);

}  // namespace gc
