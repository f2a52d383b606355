#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gc::cli {

// The name of names nearest to typed, ignoring letter case, by edit distance
// (insertions, deletions, substitutions and swaps of neighbours, one each),
// or nothing when even the nearest is too far to be a slip of the keyboard:
// more than a third of typed's length, and at least 2, away. The first of
// equally near names wins.
std::optional<std::string> nearestName(std::string_view typed, std::span<const std::string_view> names);

// " (did you mean NAME?)" for the nearest name, or empty.
std::string didYouMean(std::string_view typed, std::span<const std::string_view> names);

}  // namespace gc::cli
