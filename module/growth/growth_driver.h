#pragma once

#include "geometry/random_source.h"
#include "growth/growth_settings.h"
#include "growth/last_growth.h"
#include "growth/search_mode.h"
#include "host/progress_monitor.h"

namespace gc {

// GrowthRun: how one growth runs, besides its settings.
struct GrowthRun {
  RandomSource& generator;                      // every draw of the growth
  host::ProgressMonitor* monitor = nullptr;      // advanced after ordering and per branch
  int level = 0;                                // the record's regenLevel
  SearchMode searchMode = SearchMode::Indexed;  // how the spacing test and path searches are answered
};

// Runs one growth over last's captured polygons into last's branch records.
//
// At level 2, existing records are kept and nothing is drawn. Without
// captured polygons nothing changes. Otherwise reseeds for a non-zero
// randomSeed, stores the polygons' highest point in record.backgroundTop,
// replaces the records and clamps record.trunks to record.branches.
// Returns 1 when memory ran out (nothing half-grown is left), otherwise 0.
int grow(LastGrowth& last, const GrowthSettings& settings, GrowthRecordFields record, const GrowthRun& run);

// Destroys the branch records; harmless when there are none.
void releaseBranches(GrownBranches& branches);

}  // namespace gc
