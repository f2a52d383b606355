#include "modeler/game_tree.h"

namespace gc::modeler {

GameTree::GameTree(const ForegroundLayer& full, const OutputTrees& trees, const LeafPlacement& placement,
                   int levelCount, bool withWind)
    : wind_(trees) {
  if (withWind) fullWind_ = windData(full, wind_, placement);
  reduced_ = reducedLevels(full, wind_, placement, levelCount);
  levels_.push_back({&full, fullWind_ ? &*fullWind_ : nullptr});
  for (const DetailLevel& level : reduced_) levels_.push_back({&level.layer, withWind ? &level.wind : nullptr});
}

}  // namespace gc::modeler
