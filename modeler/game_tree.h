#pragma once

#include <optional>
#include <span>
#include <vector>

#include "modeler/foreground_layer.h"
#include "modeler/gltf_writer.h"
#include "modeler/growth_report.h"
#include "modeler/leaf_placement.h"
#include "modeler/level_of_detail.h"
#include "modeler/wind_data.h"

namespace gc::modeler {

// A tree for game engines: the tree in full (the layer the tool wrote,
// dressed with placement) and its reduced levels of detail, up to
// levelCount levels in all, each with its wind data when asked for. Holds
// references to full and trees, which must outlive it.
class GameTree {
 public:
  GameTree(const ForegroundLayer& full, const OutputTrees& trees, const LeafPlacement& placement, int levelCount,
           bool withWind);
  GameTree(const GameTree&) = delete;
  GameTree& operator=(const GameTree&) = delete;

  // The levels, the full tree first, for writeGlb.
  std::span<const GlbLevel> levels() const { return levels_; }

 private:
  TreeWind wind_;
  std::optional<WindData> fullWind_;
  std::vector<DetailLevel> reduced_;
  std::vector<GlbLevel> levels_;
};

}  // namespace gc::modeler
