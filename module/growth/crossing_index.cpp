#include "growth/crossing_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gc {

CrossingIndex::CrossingIndex(const std::vector<Vec3>& chain) {
  const int edges = chain.size() < 2 ? 0 : static_cast<int>(chain.size()) - 1;
  while (leaves_ < edges) leaves_ *= 2;
  // An empty leaf, or an edge with a NaN end, spans nothing: no X lies in it.
  low_.assign(2 * static_cast<std::size_t>(leaves_), std::numeric_limits<double>::infinity());
  high_.assign(2 * static_cast<std::size_t>(leaves_), -std::numeric_limits<double>::infinity());
  for (int k = 1; k <= edges; ++k) {
    const double a = chain[static_cast<std::size_t>(k - 1)].x;
    const double b = chain[static_cast<std::size_t>(k)].x;
    if (std::isnan(a) || std::isnan(b)) continue;
    const auto leaf = static_cast<std::size_t>(leaves_ + k - 1);
    low_[leaf] = std::min(a, b);
    high_[leaf] = std::max(a, b);
  }
  for (std::size_t node = static_cast<std::size_t>(leaves_) - 1; node >= 1; --node) {
    low_[node] = std::min(low_[2 * node], low_[2 * node + 1]);
    high_[node] = std::max(high_[2 * node], high_[2 * node + 1]);
  }
}

int CrossingIndex::nextCrossing(int from, double x) const { return search(1, 1, leaves_, std::max(from, 1), x); }

// The first edge k ≥ from of node's edges first…last that meets x = X, or 0.
int CrossingIndex::search(int node, int first, int last, int from, double x) const {
  const auto at = static_cast<std::size_t>(node);
  if (last < from || !(low_[at] <= x && x <= high_[at])) return 0;
  if (first == last) return first;
  const int middle = first + (last - first) / 2;
  if (const int left = search(2 * node, first, middle, from, x)) return left;
  return search(2 * node + 1, middle + 1, last, from, x);
}

}  // namespace gc
