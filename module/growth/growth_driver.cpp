#include "growth/growth_driver.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>

#include "growth/branch_growth.h"
#include "growth/branch_ordering.h"
#include "growth/growth_context.h"
#include "growth/polygon_measures.h"
#include "growth/tip_distribution.h"
#include "growth/trunk_growth.h"

namespace gc {

namespace {

// Tips, ordering, trunks and branches. record receives the trunk clamp;
// settings take the trunk count grown.
void growAll(GrowthContext& context, LastGrowth& last, GrowthSettings& settings, GrowthRecordFields record,
             const GrowthRun& run) {
  const CapturedPolygons& polygons = last.polygons;
  const std::span<BranchRecord> records = context.records;
  if (!records.empty()) {
    distributeTips(records, polygons.records.get(), polygons.count, settings, context.generator, run.searchMode,
                   last.flatPolygons);
  }

  orderBranches(records, settings.sortBranches != 0);
  if (run.monitor) run.monitor->step(1);

  // The clamp is stored in the record itself, so the panel shows it.
  if (record.trunks > record.branches) record.trunks = record.branches;
  // A negative trunk count grows no trunk; every record is a branch.
  settings.trunks = std::min(record.trunks, settings.branches);
  const int trunks = std::max(settings.trunks, 0);
  context.search = searchIndexFor(run.searchMode, records, settings);
  for (int i = 0; i < trunks; ++i) {
    growTrunk(records[i], settings, context.axisPullFactor, context.generator);
    context.axisPullFactor = 0.75;
  }
  if (context.search) context.search->finish(trunks);
  for (int i = trunks; i < settings.branches; ++i) {
    growBranch(context, i, settings);
    if (context.search) context.search->finish(i + 1);
    if (run.monitor) run.monitor->step(1);
  }
}

}  // namespace

int grow(LastGrowth& last, const GrowthSettings& settings, GrowthRecordFields record, const GrowthRun& run) {
  GrownBranches& grown = last.branches;
  if (run.level == 2 && grown.records) return 0;
  const CapturedPolygons& polygons = last.polygons;
  if (!polygons.records || polygons.count <= 0) return 0;

  if (settings.randomSeed != 0) run.generator.reseed(settings.randomSeed);
  record.backgroundTop = highestPoint(polygons.records.get(), polygons.count);
  // The last growth's node blocks are kept, emptied, for this one: memory
  // already touched costs no page faults.
  std::unique_ptr<NodePool<PathNode>> pool = std::move(grown.pathNodes);
  releaseBranches(grown);

  // Out of memory anywhere (the records, a path node) fails the whole growth
  // and leaves no half-grown paths behind.
  try {
    GrowthSettings growing = settings;
    growing.backgroundTop = record.backgroundTop;
    const int count = growing.branches;
    if (pool) {
      pool->clear();
    } else {
      pool = std::make_unique<NodePool<PathNode>>();
    }
    grown.pathNodes = std::move(pool);
    grown.records = std::make_unique<BranchRecord[]>(static_cast<size_t>(count));
    grown.count = count;
    for (int i = 0; i < count; ++i) grown.records[i].nodePool = grown.pathNodes.get();
    GrowthContext context{std::span<BranchRecord>(grown.records.get(), static_cast<size_t>(count)), run.generator,
                          nullptr, 1.0, {}};
    growAll(context, last, growing, record, run);
    grown.pathNodes->releaseUnused();
  } catch (const std::bad_alloc&) {
    releaseBranches(grown);
    return 1;
  }
  return 0;
}

void releaseBranches(GrownBranches& branches) {
  branches.records.reset();
  branches.count = 0;
  branches.pathNodes.reset();
}

}  // namespace gc
