#pragma once

namespace gc {

// How a growth answers its path searches (nearest trunk node, join, attach).
//
// Indexed asks spatial indices of the finished paths; Reference walks every
// node in order. Both give the same node for every query, ties included; the
// walks are kept as the reference the indices are checked against.
enum class SearchMode { Reference, Indexed };

}  // namespace gc
