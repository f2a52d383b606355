#include "growth/path_building.h"

#include <memory>

namespace gc {

PathNode& appendNode(BranchRecord& record) {
  auto node = std::make_unique<PathNode>();
  PathNode* added = node.get();
  record.tail->next = std::move(node);
  record.tail = added;
  return *added;
}

PathNode& insertNodeAfter(PathNode& node) {
  auto inserted = std::make_unique<PathNode>();
  inserted->next = std::move(node.next);
  node.next = std::move(inserted);
  return *node.next;
}

}  // namespace gc
