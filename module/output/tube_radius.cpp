#include "output/tube_radius.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace gc {

TubeRadii::TubeRadii(std::size_t count) {
  std::size_t capacity = 16;
  while (capacity < 2 * count) capacity *= 2;
  slots_.assign(capacity, kEmpty);
}

std::size_t TubeRadii::slotOf(const SkeletonNode* node) const {
  const std::size_t mask = slots_.size() - 1;
  const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
  std::size_t slot = static_cast<std::size_t>((key >> 3) * 0x9E3779B97F4A7C15ull >> 20) & mask;
  while (slots_[slot] != kEmpty && entries_[slots_[slot]].node != node) slot = (slot + 1) & mask;
  return slot;
}

void TubeRadii::insert(std::size_t index) const {
  if (2 * (indexed_ + 1) > slots_.size()) {
    // Twice the room, and every indexed entry again.
    slots_.assign(2 * slots_.size(), kEmpty);
    indexed_ = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (inTable_[i]) {
        slots_[slotOf(entries_[i].node)] = static_cast<std::uint32_t>(i);
        ++indexed_;
      }
    }
  }
  slots_[slotOf(entries_[index].node)] = static_cast<std::uint32_t>(index);
  inTable_[index] = 1;
  ++indexed_;
}

std::size_t TubeRadii::add(const SkeletonNode* node, double radius, bool chainStart) {
  const std::size_t index = entries_.size();
  entries_.push_back({node, radius});
  inTable_.push_back(0);
  if (chainStart) insert(index);
  return index;
}

std::size_t TubeRadii::indexOf(const SkeletonNode* node) const {
  std::uint32_t index = slots_[slotOf(node)];
  if (index == kEmpty && indexed_ < entries_.size()) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!inTable_[i]) insert(i);
    }
    index = slots_[slotOf(node)];
  }
  if (index == kEmpty) throw std::out_of_range("no tube radius for this node");
  return index;
}

double grownRadius(const TubeSettings& settings, const SkeletonNode& node) {
  const double scale = node.isTrunk ? settings.trunkThickness : settings.branchThickness;
  return node.thickness * scale + settings.tipsThickness;
}

TubeRadii pipeRadii(const TubeSettings& settings, const SkeletonNode& root) {
  // Pre-order, left before right, then visited backwards: every node after
  // the nodes it carries. A left child's entry is the next one.
  TubeRadii radii(64);
  std::vector<const SkeletonNode*> pending{&root};
  const SkeletonNode* previous = nullptr;
  while (!pending.empty()) {
    const SkeletonNode* node = pending.back();
    pending.pop_back();
    radii.add(node, 0.0, !previous || previous->left.get() != node);
    previous = node;
    if (node->right) pending.push_back(node->right.get());
    if (node->left) pending.push_back(node->left.get());
  }
  for (std::size_t i = radii.size(); i-- > 0;) {
    const SkeletonNode* node = radii[i].node;
    const double left = node->left ? radii.at(node->left.get(), i + 1) : 0.0;
    const double right = node->right ? radii.at(node->right.get()) : 0.0;
    radii[i].radius = std::max(grownRadius(settings, *node), std::sqrt(left * left + right * right));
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
