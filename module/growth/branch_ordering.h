#pragma once

#include <span>

#include "growth/branch_record.h"

namespace gc {

// Orders freshly tipped records so that the highest tip comes first.
//
// With sortAll, a stable bubble sort of all records by tip height, highest
// first (equal heights keep their order). Otherwise only exchanges of record
// 0 with each later record whose tip is strictly higher, in index order; the
// rest keep the order those exchanges leave. Every record must have its tip.
void orderBranches(std::span<BranchRecord> records, bool sortAll);

}  // namespace gc
