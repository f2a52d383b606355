#include "output/skeleton_writer.h"

#include <array>
#include <vector>

namespace gc {

namespace {

// Writes the tree below root without recursion. A node's link polygon waits
// on the stack beneath its right and left subtrees, so it is added after both.
void writeTree(const SkeletonNode& root, host::MeshEdit& mesh) {
  struct Pending {
    const SkeletonNode* node;  // null: add the link polygon parent → child
    GCPointID parent;
    GCPointID child;
  };
  std::vector<Pending> stack;
  const GCPointID rootPoint = mesh.addPoint(root.position);
  if (root.right) stack.push_back({root.right.get(), rootPoint, nullptr});
  if (root.left) stack.push_back({root.left.get(), rootPoint, nullptr});
  while (!stack.empty()) {
    const Pending top = stack.back();
    stack.pop_back();
    if (top.node == nullptr) {
      const std::array<GCPointID, 2> link{top.parent, top.child};
      mesh.addFace(nullptr, link);
      continue;
    }
    const GCPointID point = mesh.addPoint(top.node->position);
    stack.push_back({nullptr, top.parent, point});
    if (top.node->right) stack.push_back({top.node->right.get(), point, nullptr});
    if (top.node->left) stack.push_back({top.node->left.get(), point, nullptr});
  }
}

}  // namespace

void writeSkeleton(const OutputContext& context, host::MeshEdit& mesh) {
  for (const TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    if (entry->root) writeTree(*entry->root, mesh);
  }
}

}  // namespace gc
