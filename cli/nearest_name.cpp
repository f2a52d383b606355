/*
 * Finds the closest known name to a mistyped one by computing the edit distance to each candidate
 * and keeping the smallest within a cutoff. didYouMean wraps the result as text that can be
 * appended to an error message as it is.
 */
#include "cli/nearest_name.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace gc::cli {

namespace {

char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Optimal string alignment distance of a and b, letter case ignored.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b; row and column
  // 0 stand for the empty prefix.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Counts swapped neighbours as one edit: "form" for "from" costs 1 here, where two
      // substitutions would cost 2.
      if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> nearestName(std::string_view typed, std::span<const std::string_view> names) {
  // Typed text can be anything a shell passes; past this length no name is near.
  constexpr std::size_t kLongestCompared = 64;
  if (typed.empty() || typed.size() > kLongestCompared) return std::nullopt;
  // Up to 11 letters this allows 3 or fewer edits: 8 letters give 2, 9 give 3.
  const std::size_t farthest = std::max<std::size_t>(2, typed.size() / 3);
  std::optional<std::string> nearest;
  // Starting one past the cutoff lets the single strict comparison below both reject far names and
  // keep the first of equals.
  std::size_t best = farthest + 1;
  for (const std::string_view name : names) {
    const std::size_t distance = editDistance(typed, name);
    if (distance < best) {
      best = distance;
      nearest = std::string(name);
    }
  }
  return nearest;
}

std::string didYouMean(std::string_view typed, std::span<const std::string_view> names) {
  const std::optional<std::string> nearest = nearestName(typed, names);
  return nearest ? " (did you mean " + *nearest + "?)" : "";
}

}  // namespace gc::cli
