#pragma once

#include <memory>
#include <span>

#include "geometry/random_source.h"
#include "growth/branch_record.h"
#include "growth/search_index.h"
#include "growth/step_curves.h"

namespace gc {

// GrowthContext: what one growth works on besides its settings: the records
// it grows, the generator every draw comes from, the search index over the
// paths finished so far (none in the Reference search mode), the scale of
// the next trunk's pull toward the axis, and the branch steps' curves, fitted
// by the first branch that reads them.
struct GrowthContext {
  std::span<BranchRecord> records;
  RandomSource& generator;
  std::unique_ptr<SearchIndex> search;
  // 1.0 for the first trunk of a growth, 0.75 for every later one.
  double axisPullFactor = 1.0;
  StepCurves curves;
};

}  // namespace gc
