#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "modeler/foreground_layer.h"
#include "modeler/growth_report.h"
#include "modeler/leaf_placement.h"

namespace gc::modeler {

// Hierarchy levels of the wind data.
enum class WindLevel : int { kTrunk = 0, kBranch = 1, kTwig = 2, kLeaf = 3 };

// What a shader needs to move one point in the wind: (level, phase,
// flexibility, flutter) and the pivot it sways about.
struct WindPoint {
  std::array<float, 4> values{0.0f, 0.0f, 0.0f, 0.0f};
  std::array<float, 3> pivot{0.0f, 0.0f, 0.0f};
};

// The wind data of every point of a layer, by point.
using WindData = std::vector<WindPoint>;

// The wind facts of the output trees' chains and nodes, shared by every
// level of detail so that a point moves alike in all of them.
class TreeWind {
 public:
  explicit TreeWind(const OutputTrees& trees);

  // The chain's first node, by report node.
  std::uint32_t chainBase(std::uint32_t node) const { return chainBase_[node]; }
  WindLevel level(std::uint32_t node) const;
  // In [0, 1), from the trees' seed and the chain: the same for every point
  // of a chain, and the same on every machine.
  float phase(std::uint32_t node) const;
  // 1 − (1 − d / D)·(r / R): d the length along the tree, D the tree's
  // longest, r the written radius, R the tree's thickest. 0 at the foot of
  // the trunk, nearly 1 at the thin tips.
  float flexibility(std::uint32_t node, double radius) const;
  // The wind of a point of a tube at the node with that radius.
  WindPoint tubePoint(std::uint32_t node, double radius) const;
  // The wind of a leaf's point: its chain's, level 3, and flutter.
  WindPoint leafPoint(std::uint32_t node, float flutter) const;
  // The wind of a point that stands still with the trunk's foot nearest it
  // (roots): the trunk's, flexibility 0.
  WindPoint footPoint(const std::array<double, 3>& position) const;

  const OutputTrees& trees() const { return trees_; }

 private:
  const OutputTrees& trees_;
  std::vector<std::uint32_t> chainBase_;  // by node
  std::vector<double> longest_;           // by tree
  std::vector<double> thickest_;          // by tree
  std::vector<std::uint32_t> feet_;       // the first node of each tree
};

// The wind data of the layer the tool wrote, dressed with placement (empty
// for no leaves): each tube point takes the wind of the report's node whose
// ring it belongs to (the node of its "GC_branch" v nearest to it), the
// points of root tubes and any point no node claims the trunk foot's
// nearest them (level 0, flexibility 0), and the leaf cards, the layer's last
// points, their leaf's with flutter = the card's "GC_leaf_uv" v.
WindData windData(const ForegroundLayer& layer, const TreeWind& wind, const LeafPlacement& placement);

}  // namespace gc::modeler
