/*
 * Works out wind values for each point of the layer. TreeWind walks the nodes once to record each
 * chain's first node, the feet, and each tree's greatest length and radius; its methods turn a
 * node into level, phase, flexibility and flutter plus the chain's base position. windData pairs
 * tube points with nodes by the "GC_branch" v and then by distance, and takes leaf points from
 * their leaf's node. It expects the leaf cards' points to be the last in the layer, four to a
 * card.
 */
#include "modeler/wind_data.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "modeler/leaf_random.h"

namespace gc::modeler {

namespace {

// Keeps the phases apart from the leaves' draws of the same seed and chain.
constexpr std::uint64_t kPhaseSalt = 0x57494E4450484153ull;

double squaredDistance(const std::array<double, 3>& a, const double (&b)[3]) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// The "GC_branch" v the tube writer gives the points of a ring at a node.
std::uint32_t vKey(const OutputTrees& trees, const GCOutputNode& node) {
  const double v = trees.vBase + (trees.referenceLength != 0.0 ? node.along / trees.referenceLength : 0.0);
  // Rounded to float and kept as bits, so a point matches only the identical float; no tolerance
  // is applied.
  return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

const VertexMap* pointUvMap(const ForegroundLayer& layer, std::string_view name) {
  for (const VertexMap& map : layer.maps()) {
    if (map.type == GC_VMAP_TXUV && map.name == name) return &map;
  }
  return nullptr;
}

}  // namespace

TreeWind::TreeWind(const OutputTrees& trees) : trees_(trees), chainBase_(trees.nodes.size()) {
  for (std::size_t i = 0; i < trees.nodes.size(); ++i) {
    const GCOutputNode& node = trees.nodes[i];
    // Relies on a chain's nodes standing together: chains 4, 4, 7 give bases 0, 0, 2.
    const bool first = i == 0 || trees.nodes[i - 1].chain != node.chain;
    chainBase_[i] = first ? static_cast<std::uint32_t>(i) : chainBase_[i - 1];
    // A negative tree number counts as tree 0, here and in flexibility().
    const auto tree = static_cast<std::size_t>(std::max(node.tree, 0));
    if (tree >= longest_.size()) {
      longest_.resize(tree + 1, 0.0);
      thickest_.resize(tree + 1, 0.0);
    }
    if (node.parent < 0) feet_.push_back(static_cast<std::uint32_t>(i));
    longest_[tree] = std::max(longest_[tree], node.along);
    thickest_[tree] = std::max(thickest_[tree], node.radius);
  }
}

WindLevel TreeWind::level(std::uint32_t node) const {
  const GCOutputNode& n = trees_.nodes[node];
  // Tested first: a twig stays a twig even at depth 0 or when flagged as trunk.
  if (n.isTwig) return WindLevel::kTwig;
  return n.depth == 0 || n.isTrunk ? WindLevel::kTrunk : WindLevel::kBranch;
}

float TreeWind::phase(std::uint32_t node) const {
  // Depends on the seed and the chain alone, so a chain's nodes share one phase.
  LeafRandom random(LeafRandom::stream(trees_.randomSeed, trees_.nodes[node].chain).next() ^ kPhaseSalt);
  // 24 bits: exactly representable, so never rounded up to 1.
  return static_cast<float>(random.next() >> 40) * 0x1.0p-24f;
}

float TreeWind::flexibility(std::uint32_t node, double radius) const {
  const GCOutputNode& n = trees_.nodes[node];
  const auto tree = static_cast<std::size_t>(std::max(n.tree, 0));
  const double along = longest_[tree] > 0.0 ? std::clamp(n.along / longest_[tree], 0.0, 1.0) : 1.0;
  const double thick = thickest_[tree] > 0.0 ? std::clamp(radius / thickest_[tree], 0.0, 1.0) : 0.0;
  // Stiffness is the product of nearness to the foot and relative thickness: along 0.25 and thick
  // 0.8 give 1 - 0.75 * 0.8 = 0.4. The far end gives 1, as does a tree of no length or thickness.
  return static_cast<float>(1.0 - (1.0 - along) * thick);
}

WindPoint TreeWind::tubePoint(std::uint32_t node, double radius) const {
  const GCOutputNode& base = trees_.nodes[chainBase_[node]];
  return {{static_cast<float>(level(node)), phase(node), flexibility(node, radius), 0.0f},
          {static_cast<float>(base.position[0]), static_cast<float>(base.position[1]),
           static_cast<float>(base.position[2])}};
}

WindPoint TreeWind::leafPoint(std::uint32_t node, float flutter) const {
  WindPoint point = tubePoint(node, trees_.nodes[node].radius);
  point.values[0] = static_cast<float>(WindLevel::kLeaf);
  point.values[3] = flutter;
  return point;
}

WindPoint TreeWind::footPoint(const std::array<double, 3>& position) const {
  if (feet_.empty()) return {};
  std::uint32_t foot = feet_.front();
  for (const std::uint32_t candidate : feet_) {
    if (squaredDistance(position, trees_.nodes[candidate].position) < squaredDistance(position, trees_.nodes[foot].position)) {
      foot = candidate;
    }
  }
  WindPoint point = tubePoint(foot, trees_.nodes[foot].radius);
  // Only flexibility is zeroed; level and phase stay those of the foot node.
  point.values[2] = 0.0f;
  return point;
}

WindData windData(const ForegroundLayer& layer, const TreeWind& wind, const LeafPlacement& placement) {
  const OutputTrees& trees = wind.trees();
  const std::size_t pointCount = layer.points().size();
  WindData out(pointCount);
  // Capped so that the subtraction below cannot wrap around when the cards would need more points
  // than the layer has.
  const std::size_t leafPoints = std::min(pointCount, placement.cards.size() * 4);
  const std::size_t firstLeafPoint = pointCount - leafPoints;

  // Root tubes stay with the trunk's foot.
  std::vector<std::uint8_t> root(pointCount, 0);
  // A point shared by a root polygon and another counts as root.
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) {
    const std::string* surface = layer.surfaceOf(p);
    if (surface == nullptr || *surface != "GC_root") continue;
    for (const std::uint32_t point : layer.pointsOf(p)) {
      if (point < pointCount) root[point] = 1;
    }
  }
  // Several nodes can share a v, so each key keeps a list and distance then decides. No list is
  // empty, as nearest() requires.
  std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> byV;
  for (std::size_t i = 0; i < trees.nodes.size(); ++i) {
    byV[vKey(trees, trees.nodes[i])].push_back(static_cast<std::uint32_t>(i));
  }
  const auto nearest = [&](const std::array<double, 3>& position, const std::vector<std::uint32_t>& candidates) {
    std::uint32_t best = candidates.front();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const std::uint32_t candidate : candidates) {
      const double d = squaredDistance(position, trees.nodes[candidate].position);
      if (d < bestDistance) {
        bestDistance = d;
        best = candidate;
      }
    }
    return best;
  };

  const VertexMap* branch = pointUvMap(layer, "GC_branch");
  for (std::size_t p = 0; p < firstLeafPoint; ++p) {
    const std::array<double, 3>& position = layer.points()[p];
    if (!root[p] && branch != nullptr && branch->hasPoint(p) && branch->point(p).size() == 2) {
      const auto found = byV.find(std::bit_cast<std::uint32_t>(branch->point(p)[1]));
      if (found != byV.end()) {
        const std::uint32_t node = nearest(position, found->second);
        out[p] = wind.tubePoint(node, trees.nodes[node].radius);
        continue;
      }
    }
    // Root points, and points with no usable coordinate or no matching v, end here.
    out[p] = wind.footPoint(position);
  }
  for (const PlacedLeaf& leaf : placement.leaves) {
    for (std::uint32_t c = leaf.firstCard; c < leaf.firstCard + leaf.cardCount; ++c) {
      for (std::size_t k = 0; k < 4; ++k) {
        // With 100 points and 10 cards, leaf points start at 60, and corner 3 of card 2 is point
        // 60 + 8 + 3 = 71. The first two corners get no flutter, the last two full flutter.
        const std::size_t point = firstLeafPoint + std::size_t{c} * 4 + k;
        if (point < pointCount) out[point] = wind.leafPoint(leaf.node, k < 2 ? 0.0f : 1.0f);
      }
    }
  }
  return out;
}

}  // namespace gc::modeler
