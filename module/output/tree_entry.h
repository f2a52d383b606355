#pragma once

#include <memory>

#include "output/skeleton_node.h"

namespace gc {

// TreeEntry: one entry of a list of trees, linked through `next`.
//
// Destroying an entry destroys its tree and then every entry behind it, one
// entry at a time, so destroying the head releases the whole list.
class TreeEntry {
 public:
  TreeEntry() = default;
  TreeEntry(const TreeEntry&) = delete;
  TreeEntry& operator=(const TreeEntry&) = delete;
  ~TreeEntry();

  std::unique_ptr<TreeEntry> next;     // its root is at the same height or higher
  SkeletonLink root;  // at the base of the branch
};

}  // namespace gc
