#include "output/tube_radius.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gc {

double grownRadius(const TubeSettings& settings, const SkeletonNode& node) {
  const double scale = node.isTrunk ? settings.trunkThickness : settings.branchThickness;
  return node.thickness * scale + settings.tipsThickness;
}

TubeRadii pipeRadii(const TubeSettings& settings, const SkeletonNode& root) {
  TubeRadii radii;
  // Pre-order, then visited backwards: every node after the nodes it carries.
  std::vector<const SkeletonNode*> order;
  std::vector<const SkeletonNode*> pending{&root};
  while (!pending.empty()) {
    const SkeletonNode* node = pending.back();
    pending.pop_back();
    order.push_back(node);
    if (node->right) pending.push_back(node->right.get());
    if (node->left) pending.push_back(node->left.get());
  }
  radii.reserve(order.size());
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const SkeletonNode* node = *it;
    const double left = node->left ? radii[node->left.get()] : 0.0;
    const double right = node->right ? radii[node->right.get()] : 0.0;
    radii[node] = std::max(grownRadius(settings, *node), std::sqrt(left * left + right * right));
  }

  const double tips = settings.tipsThickness;
  const double grownRoot = grownRadius(settings, root);
  const double excess = radii[&root] - tips;
  const double s = excess > 0.0 ? std::clamp((grownRoot - tips) / excess, 0.0, 1.0) : 1.0;
  for (auto& [node, radius] : radii) radius = std::max(0.0, tips + (radius - tips) * s);
  radii[&root] = std::max(0.0, grownRoot);
  return radii;
}

}  // namespace gc
