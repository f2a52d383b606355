#pragma once

namespace gc {

// How a growth answers its searches: the tips' spacing test and the path
// searches (nearest trunk node, join, attach).
//
// Indexed asks spatial indices of the placed tips and the finished paths;
// Reference scans the tips in x order and walks every node in order. Both
// give the same answer for every query, ties included; the scans and walks
// are kept as the reference the indices are checked against.
enum class SearchMode { Reference, Indexed };

}  // namespace gc
