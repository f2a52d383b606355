/*
 * Builds a .glb of the current tree in memory: leaves are placed on the output trees, the levels
 * are made from both, and the writer's buffer is returned as a string.
 */
#include "studio/server/studio_game_tree.h"

#include "modeler/game_tree.h"
#include "modeler/leaf_placement.h"
#include "modeler/output_buffer.h"
#include "studio/server/studio_request_error.h"

namespace gc::cli {

std::string studioGameTree(const modeler::ForegroundLayer& layer, const std::optional<modeler::OutputTrees>& trees,
                           const StudioLeaves& leaves, const modeler::GlbPictures& pictures, int levelCount,
                           bool withWind) {
  // The count is checked before the tree, so a bad count gets 400 even when nothing is built yet.
  // The second check also guards the dereferences of trees below.
  if (levelCount < 1 || levelCount > 8) throw StudioRequestError(400, "lod: from 1 to 8 levels");
  if (!trees) throw StudioRequestError(409, "no tree to make levels of: build one first");
  const modeler::LeafPlacement placement =
      leaves.on() ? modeler::placeLeaves(*trees, leaves.settings) : modeler::LeafPlacement{};
  const modeler::GameTree tree(layer, *trees, placement, levelCount, withWind);
  modeler::OutputBuffer out;
  modeler::writeGlb(out, tree.levels(), pictures);
  return out.take();
}

}  // namespace gc::cli
