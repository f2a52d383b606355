#pragma once

#include <memory>
#include <span>

#include "growth/branch_record.h"
#include "growth/growth_settings.h"
#include "growth/node_grid.h"
#include "growth/node_tree.h"
#include "growth/search_mode.h"

namespace gc {

// SearchIndex: the spatial indices of one growth over the paths it has
// finished.
//
// Records are finished in array order: the trunks first, then each branch.
// A finished path never moves and never gains a node; joins change only the
// join counts, side branches and thicknesses of its nodes, which the indices
// read through the nodes themselves.
class SearchIndex {
 public:
  // records are the growth's records; settings the values it grows with.
  SearchIndex(std::span<const BranchRecord> records, const GrowthSettings& settings);

  // Takes in the paths of records [finished(), count), now finished.
  void finish(int count);
  int finished() const { return finished_; }

  // True when the index was made for these records.
  bool serves(std::span<const BranchRecord> records) const;

  // Every node with a successor of the finished records, with the segments
  // counted from its tip in steps of 1 / subSegments.
  const NodeGrid& joinable() const { return joinable_; }
  int subSegments() const { return subSegments_; }

  // Every node of records [0, trunks), once they are finished; none otherwise
  // or for another trunk count.
  const NodeTree* trunkNodes(int trunks) const;

  // Every node of record 0, once it is finished; none before.
  const NodeTree* firstPath() const;

 private:
  void addJoinable(int record);

  std::span<const BranchRecord> records_;
  int trunks_;
  int subSegments_;
  int finished_ = 0;
  NodeGrid joinable_;
  std::unique_ptr<NodeTree> trunkNodes_;
  std::unique_ptr<NodeTree> firstPath_;
};

// The index of one growth in the given mode: none in the Reference mode,
// whose searches walk the paths.
std::unique_ptr<SearchIndex> searchIndexFor(SearchMode mode, std::span<const BranchRecord> records,
                                            const GrowthSettings& settings);

}  // namespace gc
