#include "modeler/tree_dressing.h"

#include "modeler/bark_uv.h"
#include "modeler/leaf_mesh.h"
#include "modeler/leaf_placement.h"

namespace gc::modeler {

TreeDressing dressTree(ForegroundLayer& layer, const OutputTrees& trees, const LeafSettings& settings) {
  addBarkUv(layer, trees.referenceLength);
  const LeafPlacement placement = placeLeaves(trees, settings);
  addLeafCards(layer, placement);
  return {placement.leaves.size(), placement.cards.size()};
}

}  // namespace gc::modeler
