#pragma once

#include "growth/branch_record.h"

namespace gc {

// A new node for the record's path: from its pool, or made with new when it
// has none. Throws std::bad_alloc when no node can be had.
PathLink makePathNode(const BranchRecord& record);

// Appends a new node after the record's tail and makes it the tail.
// Throws std::bad_alloc when no node can be had.
PathNode& appendNode(BranchRecord& record);

// Inserts a new node of the record's path between node and its successor.
// The record's tail is untouched: insert only before the tail. Throws
// std::bad_alloc when no node can be had.
PathNode& insertNodeAfter(const BranchRecord& record, PathNode& node);

}  // namespace gc
