#include "output/tube_radius.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace gc {

std::size_t TubeRadii::slotOf(const SkeletonNode* node) const {
  const std::size_t mask = slots_.size() - 1;
  const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
  std::size_t slot = static_cast<std::size_t>((key >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask;
  while (slots_[slot] != kEmpty && entries_[slots_[slot]].node != node) slot = (slot + 1) & mask;
  return slot;
}

void TubeRadii::indexAll() const {
  std::size_t capacity = std::max<std::size_t>(slots_.size(), 16);
  while (capacity < 2 * entries_.size()) capacity *= 2;
  if (capacity != slots_.size()) {
    slots_.assign(capacity, kEmpty);
    indexed_ = 0;
  }
  for (; indexed_ < entries_.size(); ++indexed_) {
    slots_[slotOf(entries_[indexed_].node)] = static_cast<std::uint32_t>(indexed_);
  }
}

std::size_t TubeRadii::indexOf(const SkeletonNode* node) const {
  if (indexed_ < entries_.size() || slots_.empty()) indexAll();
  const std::uint32_t index = slots_[slotOf(node)];
  if (index == kEmpty) throw std::out_of_range("no tube radius for this node");
  return index;
}

double grownRadius(const TubeSettings& settings, const SkeletonNode& node) {
  const double scale = node.isTrunk ? settings.trunkThickness : settings.branchThickness;
  return node.thickness * scale + settings.tipsThickness;
}

TubeRadii pipeRadii(const TubeSettings& settings, const SkeletonNode& root) {
  // Pre-order, left before right, then visited backwards: every node after
  // the nodes it carries. A left child's entry is the next one, a right
  // child's is kept by its parent's. Each entry holds its node's grown
  // radius until the backward walk, which so reads no node again.
  TubeRadii radii;
  std::vector<std::uint8_t> withLeft;  // by entry: whether the node has a left child
  struct Pending {
    const SkeletonNode* node;
    std::size_t parent;  // the entry whose right child it is, or kNone
  };
  // Each chain is added along left, its side chains stacked to follow, the
  // deepest first.
  std::vector<Pending> pending{{&root, TubeRadii::kNone}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    std::size_t parent = next.parent;
    for (const SkeletonNode* node = next.node; node != nullptr; node = node->left.get(), parent = TubeRadii::kNone) {
      const std::size_t index = radii.add(node, grownRadius(settings, *node), parent);
      withLeft.push_back(node->left ? 1 : 0);
      if (node->right) pending.push_back({node->right.get(), index});
    }
  }
  for (std::size_t i = radii.size(); i-- > 0;) {
    const double left = withLeft[i] != 0 ? radii[i + 1].radius : 0.0;
    const std::size_t rightEntry = radii.rightOf(i);
    const double right = rightEntry != TubeRadii::kNone ? radii[rightEntry].radius : 0.0;
    radii[i].radius = std::max(radii[i].radius, std::sqrt(left * left + right * right));
  }

  const double tips = settings.tipsThickness;
  const double grownRoot = grownRadius(settings, root);
  const double excess = radii[0].radius - tips;
  const double s = excess > 0.0 ? std::clamp((grownRoot - tips) / excess, 0.0, 1.0) : 1.0;
  for (auto& [node, radius] : radii) radius = std::max(0.0, tips + (radius - tips) * s);
  radii[0].radius = std::max(0.0, grownRoot);
  return radii;
}

}  // namespace gc
