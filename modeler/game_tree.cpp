/*
 * Computes the wind data and reduced levels once, in the constructor, and lists them as pointers
 * into the object's own members, which changeFrame later edits in place.
 */
#include "modeler/game_tree.h"

namespace gc::modeler {

GameTree::GameTree(const ForegroundLayer& full, const OutputTrees& trees, const LeafPlacement& placement,
                   int levelCount, bool withWind)
    : wind_(trees) {
  if (withWind) fullWind_ = windData(full, wind_, placement);
  reduced_ = reducedLevels(full, wind_, placement, levelCount);
  // fullWind_ and reduced_ must be complete by here: levels_ points into both, and growing
  // reduced_ later could leave those pointers dangling.
  levels_.push_back({&full, fullWind_ ? &*fullWind_ : nullptr});
  // A null wind makes writeGlb leave out _WIND and _PIVOT.
  for (const DetailLevel& level : reduced_) levels_.push_back({&level.layer, withWind ? &level.wind : nullptr});
}

namespace {

void movePivots(WindData& wind, const std::function<void(std::array<double, 3>&)>& movePoint) {
  for (WindPoint& point : wind) {
    // movePoint works on doubles but pivots are kept in single precision: widened here, rounded
    // back below.
    std::array<double, 3> pivot{point.pivot[0], point.pivot[1], point.pivot[2]};
    movePoint(pivot);
    point.pivot = {static_cast<float>(pivot[0]), static_cast<float>(pivot[1]), static_cast<float>(pivot[2])};
  }
}

}  // namespace

void GameTree::changeFrame(const std::function<void(std::array<double, 3>&)>& movePoint, GCTypeCode mapType,
                           const std::function<void(std::span<float>)>& changeValue) {
  if (fullWind_) movePivots(*fullWind_, movePoint);
  for (DetailLevel& level : reduced_) {
    level.layer.changeFrame(movePoint, mapType, changeValue);
    movePivots(level.wind, movePoint);
  }
}

}  // namespace gc::modeler
