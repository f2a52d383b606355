#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "output/skeleton_node.h"
#include "output/tube_settings.h"

namespace gc {

// TubeRadii: the tube radius of every node of one tree, by node.
//
// The entries lie in one array in the order they were added; pipeRadii adds
// them in pre-order (left before right), so the nodes of a chain along left
// follow one another, and each entry knows the entry of its node's right
// child: walks along the tree need no search. Searches go through an
// open-addressed table, made at the first search.
class TubeRadii {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  struct Entry {
    const SkeletonNode* node;
    double radius;
  };

  // Adds a node that has no entry yet, as the right child of the node of
  // entry parent (kNone: as no right child); returns its entry's index.
  std::size_t add(const SkeletonNode* node, double radius, std::size_t parent) {
    const std::size_t index = entries_.size();
    entries_.push_back({node, radius});
    rights_.push_back(kNone);
    if (parent < index) rights_[parent] = static_cast<std::uint32_t>(index);
    return index;
  }
  // The index of the node's entry; throws std::out_of_range when it has none.
  std::size_t indexOf(const SkeletonNode* node) const;
  // The node's radius; throws std::out_of_range when it has none.
  double at(const SkeletonNode* node) const { return entries_[indexOf(node)].radius; }
  // The radius of node, looked for first at entry index (then searched).
  double at(const SkeletonNode* node, std::size_t index) const {
    return index < entries_.size() && entries_[index].node == node ? entries_[index].radius : at(node);
  }

  std::size_t size() const { return entries_.size(); }
  Entry& operator[](std::size_t index) { return entries_[index]; }
  const Entry& operator[](std::size_t index) const { return entries_[index]; }
  // The entry of the right child of the node of entry index, once added; kNone otherwise.
  std::size_t rightOf(std::size_t index) const { return index < rights_.size() ? rights_[index] : kNone; }

  std::vector<Entry>::iterator begin() { return entries_.begin(); }
  std::vector<Entry>::iterator end() { return entries_.end(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  static constexpr std::uint32_t kEmpty = kNone;

  // The slot of node, or of the empty slot where it would go.
  std::size_t slotOf(const SkeletonNode* node) const;
  // Takes every entry not yet in the table into it, growing it to stay at most half full.
  void indexAll() const;

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> rights_;  // by entry: the entry of the node's right child
  // The table is made and filled by searches, so it changes under const.
  mutable std::vector<std::uint32_t> slots_;  // entry indices; kEmpty for none; a power of two long
  mutable std::size_t indexed_ = 0;           // entries [0, indexed_) are in the table
};

// A node's radius as grown: thickness × trunkThickness + tipsThickness on the
// main chain of a trunk, thickness × branchThickness + tipsThickness on every
// other node (twigs carry thickness 0.001). The root system is sized from the
// carrying trunk's foot by this rule.
double grownRadius(const TubeSettings& settings, const SkeletonNode& node);

// The tube radii of the tree under root, by the pipe model.
//
// From the tips down, a node's pipe radius is the larger of its grown radius
// and sqrt(left² + right²) of the pipe radii of the nodes it carries, so the
// thickness of everything a node carries reaches it and no radius grows
// toward a tip. The radii are then mapped onto tipsThickness + (pipe −
// tipsThickness) × s, with s chosen so that the root keeps its grown radius
// exactly (s = 1 when the pipe radius adds nothing there), and never below 0.
// The map keeps both orders: a node's radius is at least that of its left and
// its right node.
TubeRadii pipeRadii(const TubeSettings& settings, const SkeletonNode& root);

}  // namespace gc
