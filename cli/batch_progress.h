#pragma once

#include <cstddef>
#include <string>

namespace gc::cli {

// The batch's progress line: trees done out of trees asked and, once one is
// done, the time left at the pace so far:
//   "grovecraft: 3 of 10 trees, about 12 s left"
// Drawn on the command's progress line, so at most ten times a second.
std::string batchProgressText(std::size_t done, std::size_t asked, double elapsedSeconds);

}  // namespace gc::cli
