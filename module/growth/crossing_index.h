#pragma once

#include <vector>

#include "geometry/vec3.h"

namespace gc {

// CrossingIndex: the edges of a chain of points (edge k runs from point k − 1
// to point k, k ≥ 1) that meet the line x = X, found in index order.
//
// An edge meets the line when one end's x is at most X and the other's at
// least X; an end whose x is NaN meets nothing. The edges' x-spans sit in a
// segment tree of minima and maxima, so the next meeting edge costs about
// the logarithm of the edge count: consecutive edges share an end, so a run
// of edges whose span holds X always holds a meeting edge, and the search
// seldom turns back.
class CrossingIndex {
 public:
  explicit CrossingIndex(const std::vector<Vec3>& chain);

  // The first edge k ≥ from that meets x = X, or 0 for none.
  int nextCrossing(int from, double x) const;

 private:
  int search(int node, int first, int last, int from, double x) const;

  int leaves_ = 1;           // a power of two at least the edge count
  std::vector<double> low_;  // per tree node: the least x of its edges' ends
  std::vector<double> high_; // and the greatest
};

}  // namespace gc
