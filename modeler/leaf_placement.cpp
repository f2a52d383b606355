/*
 * Walks the nodes chain by chain, steps places from the tip toward the base, and builds a leaf's
 * axis and across vectors before turning it into cards. Nodes of one chain must be adjacent, since
 * a chain is read as a run of equal chain numbers. Leaves refer to their cards by index into one
 * shared list, so cards are appended first and cut off again when the leaf is dropped. A chain
 * draws from its own random stream in a fixed order: phase and turn once, then roll and size for a
 * leaf.
 */
#include "modeler/leaf_placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "modeler/leaf_random.h"

namespace gc::modeler {

namespace leaf_geometry {
namespace {

using P = LeafPoint;

P operator+(const P& a, const P& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
P operator-(const P& a, const P& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
P operator*(const P& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const P& a, const P& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P cross(const P& a, const P& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const P& a) { return std::sqrt(dot(a, a)); }
// Unit length, or the zero vector for one too short to turn.
P unit(const P& a) {
  const double l = norm(a);
  return l > 1e-12 ? a * (1.0 / l) : P{0.0, 0.0, 0.0};
}
// Exact comparison is enough, because unit returns exact zeros for a vector too short to turn.
bool isZero(const P& a) { return a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0; }

constexpr P kUp{0.0, 1.0, 0.0};
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kGoldenAngle = 137.5 * std::numbers::pi / 180.0;
// How far into the tube a leaf's base sits, as a share of the radius: inside
// the square tube's faces whichever way the leaf points.
constexpr double kBaseDepth = 0.75;
// How far the cards of a cluster fan out from the leaf's axis.
constexpr double kClusterSpread = 0.45;

P asPoint(const double (&v)[3]) { return {v[0], v[1], v[2]}; }

// A unit vector perpendicular to direction, the zero turn of the azimuth.
P sideOf(const P& direction) {
  P side = unit(cross(direction, kUp));
  // A vertical direction has a zero cross product with up, so the x axis steps in: (0, 1, 0) gives
  // the side (0, 0, -1).
  if (isZero(side)) side = unit(cross(direction, P{1.0, 0.0, 0.0}));
  return side;
}

// The point of a chain at a distance from its tip, with its segment.
struct ChainPoint {
  P position;
  P direction;
  double radius;
  std::uint32_t node;  // the segment's base node
};

class ChainWalk {
 public:
  ChainWalk(const std::vector<GCOutputNode>& nodes, std::size_t first, std::size_t end)
      : nodes_(nodes), first_(first), end_(end) {
    // Distances add up from the tip, so nodes at heights 0, 2 and 3 give 3, 1 and 0, and the front
    // entry is the length.
    fromTip_.assign(end - first, 0.0);
    for (std::size_t i = end - 1; i > first; --i) {
      const double step = norm(asPoint(nodes[i].position) - asPoint(nodes[i - 1].position));
      fromTip_[i - 1 - first] = fromTip_[i - first] + step;
    }
  }

  double length() const { return fromTip_.empty() ? 0.0 : fromTip_.front(); }

  // Walks from the tip toward the base: d must not fall as calls go on.
  ChainPoint at(double d) {
    while (segment_ + 2 < fromTip_.size() && fromTip_[fromTip_.size() - 2 - segment_] < d) ++segment_;
    // The loop stops at the chain's first segment, so tip - 1 never falls before first_; this
    // needs at least two nodes. With distances 3, 1, 0 and d = 1.5 it passes one segment, and t
    // becomes (3 - 1.5) / (3 - 1) = 0.75.
    const std::size_t tip = end_ - 1 - segment_;  // the segment runs from tip - 1 to tip
    const GCOutputNode& a = nodes_[tip - 1];
    const GCOutputNode& b = nodes_[tip];
    const double da = fromTip_[tip - 1 - first_];
    const double db = fromTip_[tip - first_];
    const double t = da > db ? std::clamp((da - d) / (da - db), 0.0, 1.0) : 1.0;
    const P pa = asPoint(a.position);
    const P pb = asPoint(b.position);
    P direction = unit(pb - pa);
    // Coincident nodes give no direction between them, so the base node's own one is used.
    if (isZero(direction)) direction = unit(asPoint(a.direction));
    return {pa + (pb - pa) * t, direction, a.radius + (b.radius - a.radius) * t, static_cast<std::uint32_t>(tip - 1)};
  }

 private:
  const std::vector<GCOutputNode>& nodes_;
  std::size_t first_;
  std::size_t end_;
  std::vector<double> fromTip_;  // by node of the chain
  std::size_t segment_ = 0;      // segments passed from the tip
};

// The turn about the twig of leaf `leaf` at place `place`.
double azimuth(const LeafSettings& settings, int place, int leaf) {
  switch (settings.phyllotaxis) {
    case Phyllotaxis::kOpposite:
      return place * (std::numbers::pi / 2.0) + leaf * std::numbers::pi;
    case Phyllotaxis::kWhorled: {
      const double spacing = kTwoPi / settings.whorl;
      // A whorl of 4 is spaced by 90°, and the next place is turned by 45° into the gaps.
      return place * (spacing / 2.0) + leaf * spacing;
    }
    case Phyllotaxis::kSpiral:
      return place * kGoldenAngle;
    default:
      return place * std::numbers::pi;
  }
}

// The blade's across vector turned about axis by angle (across ⟂ axis).
P rolled(const P& across, const P& axis, double angle) {
  return across * std::cos(angle) + cross(axis, across) * std::sin(angle);
}

void addCard(std::vector<LeafCard>& cards, const P& base, const P& axis, const P& across, double length,
             double width) {
  const P half = across * (width / 2.0);
  const P tip = base + axis * length;
  // The corner order must match the picture coordinates in addLeafCards, which go by index.
  cards.push_back({{base - half, base + half, tip + half, tip - half}});
}

// The cards of a leaf by its shape.
void addCards(std::vector<LeafCard>& cards, const PlacedLeaf& leaf, const LeafSettings& settings) {
  switch (settings.shape) {
    case LeafShape::kCrossed:
      addCard(cards, leaf.base, leaf.axis, leaf.across, leaf.length, leaf.width);
      addCard(cards, leaf.base, leaf.axis, unit(cross(leaf.axis, leaf.across)), leaf.length, leaf.width);
      return;
    case LeafShape::kCluster: {
      const P normal = unit(cross(leaf.axis, leaf.across));
      for (int i = 0; i < settings.cluster; ++i) {
        const double turn = kTwoPi * i / settings.cluster;
        P axis = leaf.axis;
        if (settings.cluster > 1) {
          // Adding a perpendicular vector of length 0.45 tilts the card about 24° from the leaf's
          // axis.
          axis = unit(leaf.axis + (leaf.across * std::cos(turn) + normal * std::sin(turn)) * kClusterSpread);
        }
        P across = unit(leaf.across - axis * dot(axis, leaf.across));
        if (isZero(across)) across = sideOf(axis);
        addCard(cards, leaf.base, axis, across, leaf.length, leaf.width);
      }
      return;
    }
    default:
      addCard(cards, leaf.base, leaf.axis, leaf.across, leaf.length, leaf.width);
      return;
  }
}

bool aboveGround(const std::vector<LeafCard>& cards, std::size_t first) {
  for (std::size_t c = first; c < cards.size(); ++c) {
    for (const P& corner : cards[c].corners) {
      // The negated test also rejects a corner that is not a number.
      if (!(corner[1] >= 0.0)) return false;
    }
  }
  return true;
}

void placeOnChain(LeafPlacement& out, const std::vector<GCOutputNode>& nodes, std::size_t first, std::size_t end,
                  double share, const LeafSettings& settings, LeafRandom& random) {
  ChainWalk walk(nodes, first, end);
  const double covered = walk.length() * share;
  const int perPlace = leavesPerPlace(settings);
  // Opposite pairs at density 40 stand 2 / 40 = 0.05 metres apart; density 0 gives an infinite
  // spacing, refused below before anything is drawn.
  const double spacing = perPlace / settings.density;
  if (!(covered > 0.0) || !(spacing > 0.0) || !std::isfinite(spacing)) return;

  const double phase = random.uniform();
  const double turn = random.uniform() * kTwoPi;
  const double along = std::cos(settings.angle), away = std::sin(settings.angle);
  for (int place = 0;; ++place) {
    // Computed from the place number, d accumulates no rounding error and only rises, as walk.at
    // needs. Covered 0.12, spacing 0.05 and phase 0.5 give 0.025 and 0.075, then 0.125 ends the
    // loop.
    const double d = (place + phase) * spacing;
    if (!(d < covered)) break;
    const ChainPoint point = walk.at(d);
    const P side = sideOf(point.direction);
    const P other = cross(point.direction, side);
    for (int k = 0; k < perPlace; ++k) {
      const double around = turn + azimuth(settings, place, k);
      const P outward = side * std::cos(around) + other * std::sin(around);
      P axis = point.direction * along + outward * away;
      const P lifted = unit(axis + (kUp - axis) * settings.upward);
      // An axis straight down with upward 0.5 cancels to zero; the unlifted axis is kept then.
      if (!isZero(lifted)) axis = lifted;
      // Crossing with up makes the blade's across vector level before the roll; a vertical axis
      // has no such vector and falls back on outward.
      P across = unit(cross(kUp, axis));
      if (isZero(across)) across = unit(cross(axis, outward));
      if (isZero(across)) across = sideOf(axis);

      PlacedLeaf leaf;
      leaf.base = point.position + outward * (point.radius * kBaseDepth);
      leaf.axis = axis;
      // Roll and size are drawn before the ground test, so a dropped leaf does not shift the draws
      // of later ones.
      leaf.across = rolled(across, axis, settings.roll * random.symmetric());
      leaf.length = std::max(0.0, settings.size * (1.0 + settings.sizeVariation * random.symmetric()));
      leaf.width = leaf.length * settings.aspect;
      leaf.node = point.node;
      leaf.firstCard = static_cast<std::uint32_t>(out.cards.size());
      addCards(out.cards, leaf, settings);
      if (!aboveGround(out.cards, leaf.firstCard)) {
        // Cutting the list back keeps the card runs of kept leaves without gaps.
        out.cards.resize(leaf.firstCard);
        continue;
      }
      leaf.cardCount = static_cast<std::uint32_t>(out.cards.size() - leaf.firstCard);
      out.leaves.push_back(leaf);
    }
  }
}

}  // namespace
}  // namespace leaf_geometry

using leaf_geometry::placeOnChain;

int leavesPerPlace(const LeafSettings& settings) {
  switch (settings.phyllotaxis) {
    case Phyllotaxis::kOpposite:
      return 2;
    case Phyllotaxis::kWhorled:
      return std::max(1, settings.whorl);
    default:
      return 1;
  }
}

LeafPlacement placeLeaves(const OutputTrees& trees, const LeafSettings& settings) {
  LeafPlacement out;
  const std::vector<GCOutputNode>& nodes = trees.nodes;
  for (std::size_t first = 0; first < nodes.size();) {
    std::size_t end = first + 1;
    while (end < nodes.size() && nodes[end].chain == nodes[first].chain) ++end;
    const bool twig = nodes[end - 1].isTwig != 0;
    const double share = twig ? 1.0 : settings.reach;
    // A single node has no segment to walk, so such chains are skipped; seeding by chain number
    // leaves the other chains' draws unchanged.
    if (end - first >= 2 && share > 0.0) {
      LeafRandom random = LeafRandom::stream(trees.randomSeed, nodes[first].chain);
      placeOnChain(out, nodes, first, end, share, settings, random);
    }
    first = end;
  }
  return out;
}

}  // namespace gc::modeler
