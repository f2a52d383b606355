/*
 * Walks each tree of the context recursively from both children of its root and returns nine
 * tenths of the longest path found.
 */
#include "output/reference_length.h"

namespace gc {

double longestPath(const SkeletonNode* node, double acc) {
  if (node == nullptr) return acc;
  const double here = acc + length(node->segment);
  const double a = longestPath(node->left.get(), here);
  double b = 0.0;
  // The side chain's first node adds no length: with here at 5 and a single segment of 4 after
  // that node, b becomes 9.
  if (node->right) b = longestPath(node->right->left.get(), here);
  return a > b ? a : b;
}

double computeReferenceLength(const OutputContext& context) {
  double best = 0.0;
  for (const TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    const SkeletonNode* root = entry->root.get();
    if (root == nullptr) continue;
    const double a = longestPath(root->left.get(), 0.0);
    if (a > best) best = a;
    const double b = longestPath(root->right.get(), 0.0);
    if (b > best) best = b;
  }
  return best * 0.9;
}

}  // namespace gc
