#pragma once

#include <optional>
#include <string>

namespace gc::cli {

// The header in which the page names the tree it shows as BUILD.REVISION:
// the count of the build and the revision of the leaves it was shown after.
inline constexpr const char* kShownTreeHeader = "X-Shown-Tree";

struct ShownTree {
  long long buildCount = 0;
  long long leavesRevision = 0;
};

// The header's value read; nothing when it is not two whole numbers
// joined by a dot.
std::optional<ShownTree> parsedShownTree(const std::string& text);

// A change's answer with the new tree brought along, so that the page has
// both after one request (every number little-endian):
//   a uint32, the length S of the state (a multiple of 4);
//   the state, S bytes of JSON padded with spaces;
//   the tree as /api/tree sends it, or nothing when the page shows it already.
std::string stateWithTreeBytes(const std::string& stateText, const std::string& treeBytes);

}  // namespace gc::cli
