/*
 * Connects the module's plain function callbacks to the one live report through a file-level
 * pointer, which the constructor sets and the destructor clears. Each callback copies what it is
 * given, so a later delivery replaces the earlier one.
 */
#include "modeler/growth_report.h"

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

GrowthReport* activeReport = nullptr;

}  // namespace

void GrowthReport::keepGrownPaths(const char* json, std::size_t length) {
  if (json) activeReport->last_ = std::string(json, length);
}

void GrowthReport::keepOutputTrees(const GCOutputTrees* trees) {
  if (!trees) return;
  OutputTrees kept;
  // Without a node array the list stays empty, but the three scalars are still kept.
  if (trees->nodes) kept.nodes.assign(trees->nodes, trees->nodes + trees->nodeCount);
  kept.referenceLength = trees->referenceLength;
  kept.vBase = trees->vBase;
  kept.randomSeed = trees->randomSeed;
  activeReport->outputTrees_ = std::move(kept);
}

GrowthReport::GrowthReport() {
  if (activeReport) throw ModelerError("a growth report service is already active");
  activeReport = this;
  ask(true, true);
}

GrowthReport::~GrowthReport() {
  if (activeReport == this) activeReport = nullptr;
}

void GrowthReport::ask(bool grownPaths, bool outputTrees) {
  table_.grown = grownPaths ? &keepGrownPaths : nullptr;
  table_.written = outputTrees ? &keepOutputTrees : nullptr;
}

}  // namespace gc::modeler
