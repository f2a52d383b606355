/*
 * Builds each coarser tree in stages: copied root polygons first, then new four-sided tubes along
 * the chosen chains, then a random share of the leaves. The node list is split into chains and
 * ranked by base radius once; each level then picks its own rings and chains against a triangle
 * budget. All stages append to the level's layer and wind list together, so a point and its wind
 * entry share an index. Roots must go first, because their triangles come off the tube budget and
 * their presence decides whether trunk feet are sunk.
 */
#include "modeler/level_of_detail.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>
#include <string_view>

#include "modeler/leaf_mesh.h"
#include "modeler/leaf_random.h"

namespace gc::modeler {

namespace {

using Point = std::array<double, 3>;

// Keeps the leaves' thinning apart from their placement's draws.
constexpr std::uint64_t kThinningSalt = 0x4C4F445448494E53ull;
// Places a ring corner at radius times √2 from the centre, so the square's flat sides lie one
// radius out and each side is two radii long.
constexpr double kSqrt2 = 1.4142135623730951;

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point plus(const Point& a, const Point& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Point times(const Point& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Too short, infinite and NaN lengths all end in the fallback, which is returned as given, without
// being normalised.
Point unit(const Point& a, const Point& fallback) {
  const double length = std::sqrt(dot(a, a));
  return length > 1e-12 && std::isfinite(length) ? times(a, 1.0 / length) : fallback;
}
Point positionOf(const GCOutputNode& node) { return {node.position[0], node.position[1], node.position[2]}; }

bool hasMap(const ForegroundLayer& layer, std::string_view name) {
  return std::any_of(layer.maps().begin(), layer.maps().end(),
                     [&](const VertexMap& map) { return map.type == GC_VMAP_TXUV && map.name == name; });
}

// One chain of the report: a run of its nodes.
struct Chain {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  std::int32_t host = -1;  // the chain it leaves, by index in the list
};

// Cuts the node list wherever the chain number changes, so the nodes of a chain must stand
// together. Chain numbers 7, 7, 7, 9, 9 give the runs [0, 3) and [3, 5); if node 3 has parent 1,
// the second run's host is 0.
std::vector<Chain> chainsOf(const OutputTrees& trees) {
  std::vector<Chain> chains;
  std::vector<std::int32_t> chainOfNode(trees.nodes.size(), -1);
  for (std::uint32_t i = 0; i < trees.nodes.size(); ++i) {
    if (i == 0 || trees.nodes[i - 1].chain != trees.nodes[i].chain) {
      Chain chain;
      chain.first = i;
      const std::int32_t parent = trees.nodes[i].parent;
      // Only nodes before i have an entry in chainOfNode. A chain whose first node has no parent,
      // or one listed later, keeps host -1 and is treated as a trunk.
      if (parent >= 0 && static_cast<std::size_t>(parent) < i) chain.host = chainOfNode[static_cast<std::size_t>(parent)];
      chains.push_back(chain);
    }
    chains.back().end = i + 1;
    chainOfNode[i] = static_cast<std::int32_t>(chains.size() - 1);
  }
  return chains;
}

// The nodes of a chain that keep a ring: the first, the last, and each at
// least step along the chain from the one kept before.
std::vector<std::uint32_t> keptRings(const OutputTrees& trees, const Chain& chain, double step) {
  std::vector<std::uint32_t> kept{chain.first};
  double since = 0.0;
  for (std::uint32_t i = chain.first + 1; i < chain.end; ++i) {
    since += std::sqrt(dot(minus(positionOf(trees.nodes[i]), positionOf(trees.nodes[i - 1])),
                           minus(positionOf(trees.nodes[i]), positionOf(trees.nodes[i - 1]))));
    if (i + 1 == chain.end || since >= step) {
      kept.push_back(i);
      since = 0.0;
    }
  }
  return kept;
}

// Triangles of a tube through that many rings: eight a segment, four the cap.
std::size_t tubeTriangles(std::size_t rings) { return rings < 2 ? 0 : (rings - 1) * 8 + 4; }

class TubeBuilder {
 public:
  TubeBuilder(DetailLevel& level, const TreeWind& wind, bool withBark)
      : level_(level), wind_(wind), withBark_(withBark) {
    // Called for their side effect: the maps exist from here on, even if no tube is added.
    branch();
    if (withBark_) bark();
  }

  // A sunk foot starts a radius below the first node, inside the junction
  // with the roots, which flares out below the tool's lowest ring: no gap
  // shows where the two rings are turned apart.
  void add(const std::vector<std::uint32_t>& nodes, bool sinkFoot) {
    const OutputTrees& trees = wind_.trees();
    std::array<std::uint32_t, 4> previous{};
    Point across{};
    for (std::size_t k = 0; k < nodes.size(); ++k) {
      const GCOutputNode& node = trees.nodes[nodes[k]];
      const Point centre = positionOf(node);
      // Aims at the next kept ring, and at the last ring continues from the one before. When two
      // kept nodes coincide, the node's own direction stands in.
      const Point tangent =
          unit(k + 1 < nodes.size() ? minus(positionOf(trees.nodes[nodes[k + 1]]), centre)
                                    : minus(centre, positionOf(trees.nodes[nodes[k - 1]])),
               {node.direction[0], node.direction[1], node.direction[2]});
      const Point ringCentre = k == 0 && sinkFoot ? minus(centre, times(tangent, node.radius)) : centre;
      // The ring's frame carried from the one before, so the tube does not twist.
      const Point guess = k == 0 ? (std::abs(tangent[1]) < 0.9 ? Point{0.0, 1.0, 0.0} : Point{1.0, 0.0, 0.0}) : across;
      // Removes the guess's part along the tangent, leaving a vector square to it. For a tangent
      // of (0, 1, 0) the guess (1, 0, 0) stays as it is, other becomes (0, 0, -1), and corner 0
      // lands at (radius, 0, -radius) from the centre.
      across = unit(minus(guess, times(tangent, dot(guess, tangent))), unit(cross(tangent, {0.0, 0.0, 1.0}), {1.0, 0.0, 0.0}));
      const Point other = cross(tangent, across);
      const double v = vOf(node);
      std::array<std::uint32_t, 4> ring{};
      for (std::size_t c = 0; c < 4; ++c) {
        // Corners sit at 45°, 135°, 225° and 315°, where sine and cosine times √2 are ±1, so each
        // offset is plus or minus one radius along both axes.
        const double angle = std::numbers::pi / 4.0 + std::numbers::pi / 2.0 * static_cast<double>(c);
        const Point offset = plus(times(across, std::cos(angle) * node.radius * kSqrt2),
                                 times(other, std::sin(angle) * node.radius * kSqrt2));
        ring[c] = point(plus(ringCentre, offset), nodes[k], node.radius, static_cast<float>(c) * 0.25f, v, node);
      }
      if (k > 0) quads(previous, ring, node, trees.nodes[nodes[k - 1]]);
      previous = ring;
    }
    // Closes the tube with four triangles that meet at an apex one radius beyond the last node.
    // After the loop, previous holds the last ring.
    const GCOutputNode& tip = trees.nodes[nodes.back()];
    const Point tipTangent = unit(minus(positionOf(tip), positionOf(trees.nodes[nodes[nodes.size() - 2]])), {0.0, 1.0, 0.0});
    const std::uint32_t apex = point(plus(positionOf(tip), times(tipTangent, tip.radius)), nodes.back(), tip.radius, 0.125f,
                                     vOf(tip), tip);
    for (std::size_t c = 0; c < 4; ++c) {
      const std::size_t d = (c + 1) % 4;
      const std::uint32_t polygon = level_.layer.addPolygon(GC_TYPE_FACE, surfaceOf(tip), {previous[c], previous[d], apex});
      // Only the fourth triangle joins corner 3 to corner 0, so only it needs the wrapped u at
      // corner 0.
      if (d == 0) seam(polygon, previous[0], vOf(tip), tip);
    }
  }

 private:
  static const char* surfaceOf(const GCOutputNode& node) { return node.isTwig ? "GC_twig" : "GC_trunk"; }

  // Measures v from the tree's common base in units of the reference length; a zero length leaves
  // v at vBase rather than dividing by it.
  double vOf(const GCOutputNode& node) const {
    const OutputTrees& trees = wind_.trees();
    return trees.vBase + (trees.referenceLength != 0.0 ? node.along / trees.referenceLength : 0.0);
  }

  // The one way TubeBuilder adds a point, so that its texture values and its wind entry cannot
  // fall out of step with the layer's point list.
  std::uint32_t point(const Point& position, std::uint32_t node, double radius, float u, double v,
                      const GCOutputNode& at) {
    ForegroundLayer& layer = level_.layer;
    const std::uint32_t p = layer.addPoint(position);
    layer.setPointValue(branch(), p, std::array<float, 2>{u, static_cast<float>(v)});
    if (withBark_) layer.setPointValue(bark(), p, barkUv(u, at));
    level_.wind.push_back(wind_.tubePoint(node, radius));
    return p;
  }

  // Bark in metres: around by the ring's perimeter, along by the tree's length.
  static std::array<float, 2> barkUv(float u, const GCOutputNode& at) {
    return {static_cast<float>(u * 4.0 * 2.0 * at.radius), static_cast<float>(at.along)};
  }

  // Looked up each time: making a map may move the others.
  VertexMap& branch() { return level_.layer.map(GC_VMAP_TXUV, "GC_branch", 2); }
  VertexMap& bark() { return level_.layer.map(GC_VMAP_TXUV, "GC_bark_uv", 2); }

  // The texture wraps from 1 back to 0 at corner 0.
  void seam(std::uint32_t polygon, std::uint32_t corner0, double v, const GCOutputNode& at) {
    ForegroundLayer& layer = level_.layer;
    layer.addCornerValue(branch(), polygon, corner0,
                         std::array<float, 2>{1.0f, static_cast<float>(v)});
    if (withBark_) layer.addCornerValue(bark(), polygon, corner0, barkUv(1.0f, at));
  }

  // The corner order makes faces point outwards by the right-hand rule, which relies on other
  // being tangent × across. A segment takes its surface from its far node.
  void quads(const std::array<std::uint32_t, 4>& previous, const std::array<std::uint32_t, 4>& ring,
             const GCOutputNode& node, const GCOutputNode& before) {
    for (std::size_t c = 0; c < 4; ++c) {
      const std::size_t d = (c + 1) % 4;
      const std::uint32_t polygon =
          level_.layer.addPolygon(GC_TYPE_FACE, surfaceOf(node), {previous[c], previous[d], ring[d], ring[c]});
      // The closing quad touches corner 0 on both rings, so both need the override, each with its
      // own ring's v and radius.
      if (d == 0) {
        seam(polygon, ring[0], vOf(node), node);
        seam(polygon, previous[0], vOf(before), before);
      }
    }
  }

  DetailLevel& level_;
  const TreeWind& wind_;
  bool withBark_;
};

void addThinnedLeaves(DetailLevel& level, const TreeWind& wind, const LeafPlacement& placement, double share,
                      int index) {
  LeafPlacement kept;
  // Area grows with the square of the scale: a share of 0.37 gives a scale of about 1.64 and
  // leaves about 2.7 times as large, and 0.37 × 2.7 is about 1.
  const double grow = 1.0 / std::sqrt(share);
  for (std::size_t i = 0; i < placement.leaves.size(); ++i) {
    // The seed depends on the leaf's index and the level, not on earlier draws, so one leaf's fate
    // does not shift another's. Levels draw separately: a leaf dropped at level 1 may appear at
    // level 2.
    LeafRandom draw(LeafRandom::stream(wind.trees().randomSeed, static_cast<std::int32_t>(i)).next() ^ kThinningSalt ^
                    static_cast<std::uint64_t>(index));
    if (draw.uniform() >= share) continue;
    PlacedLeaf leaf = placement.leaves[i];
    // Cards are packed anew, so the leaf must point at its place in kept; the source cards are
    // still read through the original leaf's firstCard.
    leaf.firstCard = static_cast<std::uint32_t>(kept.cards.size());
    for (std::uint32_t c = 0; c < leaf.cardCount; ++c) {
      LeafCard card = placement.cards[placement.leaves[i].firstCard + c];
      for (Point& corner : card.corners) corner = plus(leaf.base, times(minus(corner, leaf.base), grow));
      kept.cards.push_back(card);
      // Four wind entries a card, 0 for the first two corners and 1 for the last two, in the order
      // the cards enter kept.
      for (int k = 0; k < 4; ++k) level.wind.push_back(wind.leafPoint(leaf.node, k < 2 ? 0.0f : 1.0f));
    }
    kept.leaves.push_back(leaf);
  }
  addLeafCards(level.layer, kept);
}

// The roots of full, which the output trees do not hold, copied as the tool
// wrote them: every polygon with a point on a root tube (the roots and their
// junction with the trunk's lowest ring), with their texture values.
void copyRoots(const ForegroundLayer& full, const TreeWind& wind, DetailLevel& level) {
  std::vector<std::uint8_t> onRoot(full.points().size(), 0);
  for (std::size_t p = 0; p < full.polygons().size(); ++p) {
    const std::string* surface = full.surfaceOf(p);
    if (surface == nullptr || *surface != "GC_root") continue;
    for (const std::uint32_t point : full.pointsOf(p)) onRoot[point] = 1;
  }
  constexpr std::uint32_t kNotCopied = 0xFFFFFFFFu;
  // Maps old point indices to new ones, so a point shared by several polygons is copied once and
  // the copy stays joined up.
  std::vector<std::uint32_t> copied(full.points().size(), kNotCopied);
  std::vector<std::uint32_t> copiedPolygon(full.polygons().size(), kNotCopied);
  std::vector<std::uint32_t> points;
  for (std::size_t p = 0; p < full.polygons().size(); ++p) {
    const std::span<const std::uint32_t> source = full.pointsOf(p);
    if (source.size() < 3 || std::none_of(source.begin(), source.end(), [&](std::uint32_t q) { return onRoot[q] != 0; })) {
      continue;
    }
    points.clear();
    for (const std::uint32_t q : source) {
      if (copied[q] == kNotCopied) {
        copied[q] = level.layer.addPoint(full.points()[q]);
        // Roots have no output node to take wind data from, so it is derived from the position
        // alone.
        level.wind.push_back(wind.footPoint(full.points()[q]));
      }
      points.push_back(copied[q]);
    }
    const std::string* surface = full.surfaceOf(p);
    copiedPolygon[p] = level.layer.addPolygon(full.polygons()[p].type,
                                              surface ? std::optional<std::string_view>(*surface) : std::nullopt, points);
  }
  for (const char* name : {"GC_branch", "GC_bark_uv"}) {
    // Skipping an absent map avoids creating an empty one in the level, and ensures that source is
    // found below.
    if (!hasMap(full, name)) continue;
    const VertexMap* source = nullptr;
    for (const VertexMap& map : full.maps()) {
      if (map.type == GC_VMAP_TXUV && map.name == name) source = &map;
    }
    VertexMap& target = level.layer.map(GC_VMAP_TXUV, name, 2);
    for (std::size_t q = 0; q < copied.size(); ++q) {
      if (copied[q] != kNotCopied && source->hasPoint(q)) level.layer.setPointValue(target, copied[q], source->point(q));
    }
    for (const CornerValue& corner : source->corners()) {
      // Corner values carry over only if both their polygon and point were copied, under the new
      // indices of each.
      if (copiedPolygon[corner.polygon] != kNotCopied && copied[corner.point] != kNotCopied) {
        level.layer.addCornerValue(target, copiedPolygon[corner.polygon], copied[corner.point], source->values(corner));
      }
    }
  }
}

}  // namespace

std::size_t triangleCount(const ForegroundLayer& layer) {
  std::size_t count = 0;
  // Counts a polygon as a fan: five points make three triangles, while links and single points
  // make none.
  for (const PolygonRecord& polygon : layer.polygons()) count += polygon.pointCount >= 3 ? polygon.pointCount - 2 : 0;
  return count;
}

std::vector<DetailLevel> reducedLevels(const ForegroundLayer& full, const TreeWind& wind,
                                       const LeafPlacement& placement, int count) {
  const OutputTrees& trees = wind.trees();
  const std::vector<Chain> chains = chainsOf(trees);
  std::size_t leafTriangles = 0;
  for (std::size_t p = 0; p < full.polygons().size(); ++p) {
    const std::string* surface = full.surfaceOf(p);
    const std::uint32_t points = full.polygons()[p].pointCount;
    if (surface && *surface == kLeafSurface && points >= 3) leafTriangles += points - 2;
  }
  // Everything that is not leaf, roots included; the roots' share is taken off again in each
  // level's budget.
  const std::size_t tubeTriangles0 = triangleCount(full) - leafTriangles;
  double segments = 0.0;
  std::size_t segmentCount = 0;
  for (std::uint32_t i = 0; i < trees.nodes.size(); ++i) {
    // The step from one chain's last node to the next chain's first is a jump in the list, not a
    // segment.
    if (i == 0 || trees.nodes[i - 1].chain != trees.nodes[i].chain) continue;
    segments += std::sqrt(dot(minus(positionOf(trees.nodes[i]), positionOf(trees.nodes[i - 1])),
                              minus(positionOf(trees.nodes[i]), positionOf(trees.nodes[i - 1]))));
    ++segmentCount;
  }
  const double meanSegment = segmentCount > 0 ? segments / static_cast<double>(segmentCount) : 0.0;
  // Thickest first; a chain's host is never thinner, so hosts come before.
  std::vector<std::size_t> order(chains.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stability matters for equal radii: a host has the lower index, so it stays ahead of the chains
  // that leave it.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return trees.nodes[chains[a].first].radius > trees.nodes[chains[b].first].radius;
  });
  const bool withBark = hasMap(full, "GC_bark_uv");
  // A skeleton has no tubes to reduce: its levels get none either.
  bool tubes = false;
  for (std::size_t p = 0; p < full.polygons().size() && !tubes; ++p) {
    const std::string* surface = full.surfaceOf(p);
    tubes = surface && (*surface == "GC_trunk" || *surface == "GC_twig") && full.polygons()[p].pointCount >= 3;
  }

  std::vector<DetailLevel> levels;
  // Level 0 is the full tree itself, so a count of 1 or less returns an empty list.
  for (int k = 1; k < count; ++k) {
    const double share = std::pow(kLevelShare, k);
    // This reference, which TubeBuilder also holds, is good only until the next emplace_back, so
    // nothing may keep it beyond the iteration.
    DetailLevel& level = levels.emplace_back();
    copyRoots(full, wind, level);
    const bool roots = !level.layer.polygons().empty();
    // With 10000 tube triangles and 300 in the roots, level 1 has 3700 - 300 = 3400 to spend and
    // level 2 has 1369 - 300 = 1069. The result can be negative when the roots alone exceed the
    // share.
    const double budget = share * static_cast<double>(tubeTriangles0) - static_cast<double>(triangleCount(level.layer));
    std::vector<std::vector<std::uint32_t>> rings(chains.size());
    std::vector<std::uint8_t> taken(chains.size(), 0);
    double used = 0.0;
    for (const std::size_t c : tubes ? order : std::vector<std::size_t>{}) {
      const Chain& chain = chains[c];
      const bool trunk = chain.host < 0;
      // The host has already been decided by now, so leaving out a branch also leaves out whatever
      // grows from it, and no tube hangs in the air.
      if (!trunk && !taken[static_cast<std::size_t>(chain.host)]) continue;
      std::vector<std::uint32_t> kept = keptRings(trees, chain, meanSegment * k);
      const auto triangles = static_cast<double>(tubeTriangles(kept.size()));
      if (!trunk && used + triangles > budget) break;
      used += triangles;
      taken[c] = 1;
      rings[c] = std::move(kept);
    }
    TubeBuilder builder(level, wind, withBark);
    // Builds in list order, not by thickness. Chains not taken have no rings here, and chains of
    // one node have too few.
    for (std::size_t c = 0; c < chains.size(); ++c) {
      if (rings[c].size() >= 2) builder.add(rings[c], roots && chains[c].host < 0);
    }
    level.layer.finish();
    addThinnedLeaves(level, wind, placement, share, k);
  }
  return levels;
}

}  // namespace gc::modeler
