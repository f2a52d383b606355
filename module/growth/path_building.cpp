/*
 * Makes path nodes and links them into a record's path, where each node owns its successor.
 */
#include "growth/path_building.h"

#include <memory>

namespace gc {

PathLink makePathNode(const BranchRecord& record) {
  if (record.nodePool) return PathLink(record.nodePool->make());
  return std::make_unique<PathNode>();
}

PathNode& appendNode(BranchRecord& record) {
  PathLink node = makePathNode(record);
  PathNode* added = node.get();
  record.tail->next = std::move(node);
  record.tail = added;
  return *added;
}

PathNode& insertNodeAfter(const BranchRecord& record, PathNode& node) {
  PathLink inserted = makePathNode(record);
  // The successor must move over first: assigning node.next before that would destroy the rest of
  // the path.
  inserted->next = std::move(node.next);
  node.next = std::move(inserted);
  return *node.next;
}

}  // namespace gc
