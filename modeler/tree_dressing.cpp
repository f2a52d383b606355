/*
 * Runs the bark step before the leaf cards are added, then returns the same placement the cards
 * were built from.
 */
#include "modeler/tree_dressing.h"

#include "modeler/bark_uv.h"
#include "modeler/leaf_mesh.h"

namespace gc::modeler {

LeafPlacement dressTree(ForegroundLayer& layer, const OutputTrees& trees, const LeafSettings& settings) {
  addBarkUv(layer, trees.referenceLength);
  LeafPlacement placement = placeLeaves(trees, settings);
  addLeafCards(layer, placement);
  return placement;
}

}  // namespace gc::modeler
