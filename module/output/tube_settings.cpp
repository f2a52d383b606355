/*
 * Copies the shared tube factors from the context, then scans the trees for the radius that
 * thickness weights are measured against.
 */
#include "output/tube_settings.h"

#include <algorithm>

#include "output/tube_radius.h"

namespace gc {

TubeSettings tubeSettings(const OutputContext& context) {
  TubeSettings settings;
  settings.trunkThickness = context.trunkThickness;
  settings.branchThickness = context.branchThickness;
  settings.tipsThickness = context.tipsThickness;
  settings.referenceLength = context.referenceLength;
  if (context.referenceLength != 0.0) {
    settings.vBase = context.trunkBaseFactor * context.trunkThickness / context.referenceLength;
  }
  // grownRadius reads the three thickness fields, so they must be set before this scan; without
  // trees the reference stays 0.
  for (const TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    if (entry->root) settings.thickReference = std::max(settings.thickReference, grownRadius(settings, *entry->root));
  }
  return settings;
}

}  // namespace gc
