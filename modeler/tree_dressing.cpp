#include "modeler/tree_dressing.h"

#include "modeler/leaf_mesh.h"
#include "modeler/leaf_placement.h"

namespace gc::modeler {

TreeDressing dressTree(ForegroundLayer& layer, const OutputTrees& trees, const LeafSettings& settings) {
  const LeafPlacement placement = placeLeaves(trees, settings);
  addLeafCards(layer, placement);
  return {placement.leaves.size(), placement.cards.size()};
}

}  // namespace gc::modeler
