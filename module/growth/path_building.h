#pragma once

#include "growth/branch_record.h"

namespace gc {

// Appends a new node after the record's tail and makes it the tail.
// Throws std::bad_alloc when no node can be had.
PathNode& appendNode(BranchRecord& record);

// Inserts a new node between node and its successor. The record's tail is
// untouched: insert only before the tail. Throws std::bad_alloc when no node
// can be had.
PathNode& insertNodeAfter(PathNode& node);

}  // namespace gc
