#pragma once

#include <array>
#include <functional>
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

  // Moves the reduced levels and every level's wind pivots into another
  // frame, as ForegroundLayer::changeFrame moves a layer (the full tree is
  // the caller's to move). The levels and the wind are made in the frame the
  // output trees were grown in; a tree grown elsewhere goes back after.
  void changeFrame(const std::function<void(std::array<double, 3>&)>& movePoint, GCTypeCode mapType,
                   const std::function<void(std::span<float>)>& changeValue);

 private:
  TreeWind wind_;
  std::optional<WindData> fullWind_;
  std::vector<DetailLevel> reduced_;
  std::vector<GlbLevel> levels_;
};

}  // namespace gc::modeler
