#pragma once

#include "geometry/random_source.h"
#include "growth/last_growth.h"
#include "growth/search_mode.h"

namespace gc {

// ToolState: what the tool keeps for as long as the host holds the module,
// beside the record the host holds as the tool's instance.
//
// The generator is seeded from the clock when the module is loaded and runs
// on from build to build (a growth reseeds it only for a non-zero seed); the
// last growth stays for level-2 rebuilds and the preset picture until the
// end or done callback releases it.
struct ToolState {
  LastGrowth lastGrowth;
  RandomSource generator;
  SearchMode searchMode = SearchMode::Indexed;  // chosen by tests and benchmarks
  bool defaultsApplied = false;                 // the defaults go in at the first entry call only
  bool buildInProgress = false;                 // the test callback answers 3 meanwhile
};

// The module's one tool state.
ToolState& toolState();

}  // namespace gc
