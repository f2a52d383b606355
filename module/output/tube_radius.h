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
// follow one another, and a walk along a chain needs one search, for its
// first node. An open-addressed table finds the entries added as a chain's
// start; a search for any other node first takes every entry into it.
class TubeRadii {
 public:
  struct Entry {
    const SkeletonNode* node;
    double radius;
  };

  // A table sized for count chain starts; it grows as more are added.
  explicit TubeRadii(std::size_t count);

  // Adds a node that has no entry yet; returns its entry's index.
  std::size_t add(const SkeletonNode* node, double radius, bool chainStart);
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

  std::vector<Entry>::iterator begin() { return entries_.begin(); }
  std::vector<Entry>::iterator end() { return entries_.end(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

  // The slot of node, or of the empty slot where it would go.
  std::size_t slotOf(const SkeletonNode* node) const;
  // Takes entry index into the table, growing it when it is half full.
  void insert(std::size_t index) const;

  std::vector<Entry> entries_;
  // The table is filled further by searches, so it changes under const.
  mutable std::vector<std::uint32_t> slots_;  // entry indices; kEmpty for none; a power of two long
  mutable std::vector<std::uint8_t> inTable_;  // by entry
  mutable std::size_t indexed_ = 0;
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
