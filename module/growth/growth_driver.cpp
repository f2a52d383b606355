#include "growth/growth_driver.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>

#include "growth/branch_growth.h"
#include "growth/branch_ordering.h"
#include "growth/branch_record.h"
#include "growth/growth_settings.h"
#include "growth/polygon_measures.h"
#include "growth/search_index.h"
#include "growth/source_polygon.h"
#include "growth/tip_distribution.h"
#include "growth/trunk_growth.h"

namespace gc {

namespace {

// Tips, ordering, trunks and branches. instance receives the trunk clamp;
// settings are the values the stages read.
void growAll(std::span<BranchRecord> records, ToolInstance& instance, ToolInstance& settings,
             host::ProgressMonitor* monitor, RandomSource& generator) {
  const CapturedPolygons& polygons = sourcePolygons();
  if (!records.empty()) distributeTips(records, polygons.records.get(), polygons.count, settings, generator);

  orderBranches(records, settings.sortBranches != 0);
  if (monitor) monitor->step(1);

  // The clamp is stored in the record itself, so the panel shows it.
  if (instance.trunks > instance.branches) instance.trunks = instance.branches;
  // A negative trunk count grows no trunk; every record is a branch.
  settings.trunks = std::min(instance.trunks, settings.branches);
  const int trunks = std::max(settings.trunks, 0);
  GrowthSearch search(records, settings);
  for (int i = 0; i < trunks; ++i) {
    growTrunk(records[i], settings, generator);
    axisPullFactor() = 0.75;
  }
  search.finished(trunks);
  for (int i = trunks; i < settings.branches; ++i) {
    growBranch(records, i, settings, generator);
    search.finished(i + 1);
    if (monitor) monitor->step(1);
  }
}

}  // namespace

int grow(ToolInstance& instance, host::ProgressMonitor* monitor, int level, RandomSource& generator) {
  GrownBranches& grown = branchRecords();
  if (level == 2 && grown.records) return 0;
  axisPullFactor() = 1.0;
  const CapturedPolygons& polygons = sourcePolygons();
  if (!polygons.records || polygons.count <= 0) return 0;

  if (instance.randomSeed != 0) generator.reseed(instance.randomSeed);
  instance.backgroundTop = highestPoint(polygons.records.get(), polygons.count);
  releaseBranches();

  // Out of memory anywhere (the records, a path node) fails the whole growth
  // and leaves no half-grown paths behind.
  try {
    ToolInstance settings = growthSettings(instance);
    const int count = settings.branches;
    grown.records = std::make_unique<BranchRecord[]>(static_cast<size_t>(count));
    grown.count = count;
    growAll(std::span<BranchRecord>(grown.records.get(), static_cast<size_t>(count)), instance, settings, monitor,
            generator);
  } catch (const std::bad_alloc&) {
    releaseBranches();
    return 1;
  }
  return 0;
}

void releaseBranches() {
  GrownBranches& grown = branchRecords();
  grown.records.reset();
  grown.count = 0;
}

}  // namespace gc
