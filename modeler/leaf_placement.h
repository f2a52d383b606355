#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "modeler/growth_report.h"
#include "modeler/leaf_settings.h"

namespace gc::modeler {

using LeafPoint = std::array<double, 3>;

// One leaf: where it sits and how it stands. Its cards are a run of the
// placement's cards.
struct PlacedLeaf {
  LeafPoint base;         // on its twig or branch, inside the tube
  LeafPoint axis;         // unit, from the base to the leaf's tip
  LeafPoint across;       // unit, across the blade, perpendicular to axis
  double length = 0.0;
  double width = 0.0;
  std::uint32_t node = 0;       // the report's node at the base end of the segment it sits on
  std::uint32_t firstCard = 0;
  std::uint32_t cardCount = 0;
};

// One textured quad of a leaf: corners at the base (left, right) and at the
// tip (right, left), with leaf-picture coordinates (0, 0), (1, 0), (1, 1), (0, 1).
struct LeafCard {
  std::array<LeafPoint, 4> corners;
};

struct LeafPlacement {
  std::vector<PlacedLeaf> leaves;
  std::vector<LeafCard> cards;
};

// Places leaves on the output trees.
//
// Every twig carries leaves along its whole length, and every other chain
// (trunk or branch) over the part of its length that settings.reach gives,
// from its tip down. Along that part, places sit
// every perPlace / density metres (perPlace: 1 alternate and spiral, 2
// opposite, whorl whorled) from a random phase, and each place's leaves turn
// about the twig by the phyllotaxis (alternate 180°, opposite pairs crossed,
// whorls offset by half their spacing, spiral 137.5°). Each leaf leaves its
// twig at settings.angle, turns toward +y by settings.upward, rolls about its
// own axis by up to settings.roll either way and varies its size by
// settings.sizeVariation. A leaf any corner of which would lie below the
// ground (y < 0) is left out. Every draw comes from LeafRandom, one stream a
// chain, seeded from trees.randomSeed: the same trees and settings give the
// same leaves on every machine.
LeafPlacement placeLeaves(const OutputTrees& trees, const LeafSettings& settings);

// How many leaves stand at one place of a phyllotaxis.
int leavesPerPlace(const LeafSettings& settings);

}  // namespace gc::modeler
