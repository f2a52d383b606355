#include "output/tube_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "output/parallel_transport.h"
#include "output/point_maps.h"
#include "output/ring_centreline.h"
#include "output/ring_quads.h"
#include "output/tube_cap.h"
#include "output/tube_radius.h"

namespace gc {

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

// A chain waiting to be written, with what it takes over from its host.
struct PendingChain {
  const SkeletonNode* first = nullptr;
  SegmentFrame hostFrame;
  Vec3 hostPosition;  // the host node's position, where the length along the tree continues
  Vec3 hostCentre;    // the point of the host's tube axis where the chain leaves it
  double hostLength = 0.0;
  double radiusCap = std::numeric_limits<double>::infinity();
  int depth = 0;
  std::size_t radiusEntry = TubeRadii::kNone;  // the first node's entry in the tree's radii
  std::int32_t hostNode = -1;  // the host node's index in the report, when one is kept
};

// The frame of a tree's lowest ring. The axes are kept unit length; a zero
// segment keeps the previous direction, and a segment along the previous
// axisZ the previous axisY, so the ring never loses its orientation.
SegmentFrame ringFrame(const SegmentFrame& previous, const Vec3& segment) {
  SegmentFrame frame;
  frame.axisX = normalized(segment);
  if (frame.axisX == Vec3{}) frame.axisX = previous.axisX;
  frame.axisY = normalized(cross(previous.axisZ, frame.axisX));
  if (frame.axisY == Vec3{}) frame.axisY = previous.axisY;
  frame.axisZ = normalized(cross(frame.axisX, frame.axisY));
  frame.computeAngles();
  return frame;
}

// The frames of a chain's rings: the first is start, carried onto the first
// ring's tangent when carryFirst is set; each later one is carried from the
// one before. All frames come before any ring is written, in a loop of their
// own with transportFrame inlined (and kept out of the writer), so that the
// processor overlaps one frame's work with the next one's.
[[gnu::flatten, gnu::noinline]] void carryFrames(const SegmentFrame& start, bool carryFirst,
                                                 std::span<const CentrelineRing> rings,
                                                 std::span<SegmentFrame> frames) {
  frames[0] = carryFirst ? transportFrame(start, rings[0].tangent) : start;
  for (std::size_t k = 1; k < rings.size(); ++k) frames[k] = transportFrame(frames[k - 1], rings[k].tangent);
}

// a / b, or 0 when b is 0.
double ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

class TreeTubeWriter {
 public:
  TreeTubeWriter(const OutputContext& context, const TubeSettings& settings, host::MeshEdit& mesh, bool subdivide,
                 const SkeletonNode& root, OutputTreeReport* report)
      : context_(context), settings_(settings), mesh_(mesh), subdivide_(subdivide), root_(root),
        radii_(pipeRadii(settings, root)), report_(report) {}

  std::optional<TubeBase> write(TreeFoot foot) {
    const SegmentFrame base = ringFrame(treeBaseFrame(), root_.segment);
    std::vector<PendingChain> pending{{&root_, base, root_.position, root_.position, 0.0,
                                       std::numeric_limits<double>::infinity(), 0, 0}};
    std::optional<TubeBase> lowest;
    while (!pending.empty()) {
      const PendingChain chain = pending.back();
      pending.pop_back();
      std::optional<TubeBase> first = writeChain(chain, pending, foot);
      if (chain.first == &root_) lowest = first;
    }
    return lowest;
  }

 private:
  // Writes one chain and queues its side chains so that they come next, in
  // base-to-tip order. Returns the chain's first ring and its frame.
  //
  // A tree's open foot keeps the frame it was given, for the junction with
  // the roots; a closed one, like a side chain's first ring, is carried onto
  // its first segment.
  std::optional<TubeBase> writeChain(const PendingChain& chain, std::vector<PendingChain>& pending, TreeFoot foot) {
    const bool treeRoot = chain.first == &root_;
    const bool fixedFirst = treeRoot && foot == TreeFoot::Open;
    const bool closeFoot = treeRoot && foot == TreeFoot::Closed;
    std::vector<const SkeletonNode*>& nodes = nodes_;
    std::vector<double>& along = along_;
    std::vector<Vec3>& centres = centres_;
    std::vector<double>& radii = chainRadii_;
    std::vector<std::size_t>& entries = chainEntries_;
    nodes.clear();
    along.clear();
    centres.clear();
    radii.clear();
    Vec3 position = chain.hostPosition;
    double length = chain.hostLength;
    double radius = chain.radiusCap;
    entries.clear();
    std::size_t entry = chain.radiusEntry;
    for (const SkeletonNode* node = chain.first; node != nullptr; node = node->left.get(), ++entry) {
      length += distance(position, node->position);
      position = node->position;
      radius = std::min(radius, radii_.at(node, entry));
      nodes.push_back(node);
      entries.push_back(entry);
      along.push_back(length);
      centres.push_back(nodes.size() == 1 ? chain.hostCentre : node->position);
      radii.push_back(radius);
    }
    const std::int32_t firstReported = reportChain(chain, nodes, centres, radii, along);
    const auto reportedNode = [firstReported](std::size_t i) {
      return firstReported < 0 ? -1 : firstReported + static_cast<std::int32_t>(i);
    };
    if (nodes.size() < 2) {
      // No tube: side chains leave from the node itself.
      for (const SkeletonNode* node : nodes) {
        if (node->right) {
          pending.push_back({node->right.get(), chain.hostFrame, node->position, chain.hostCentre, along[0],
                             radius / kSqrt2, chain.depth + 1, sideEntry(entries[0]), reportedNode(0)});
        }
      }
      return std::nullopt;
    }

    std::vector<CentrelineRing>& rings = rings_;
    ringCentreline(centres, radii, fixedFirst ? chain.hostFrame.axisX : Vec3{}, rings);
    std::vector<SegmentFrame>& frames = frames_;
    frames.resize(rings.size());
    const TubeRing firstRing = writeRings(chain, fixedFirst, closeFoot, rings, frames, nodes, centres, radii, along);

    // Side chains, each leaving from the host's axis between the rings around
    // its node; queued tip first so that the one nearest the base comes next.
    const std::size_t queued = pending.size();
    std::size_t k = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      while (k + 1 < rings.size() && rings[k + 1].node <= i) ++k;
      if (!nodes[i]->right) continue;
      Vec3 centre = centres[i];
      double hostRadius = radii[i];
      if (rings[k].node != i) {
        const std::size_t a = rings[k].node, b = rings[k + 1].node;
        const double t = ratio(along[i] - along[a], along[b] - along[a]);
        centre = centres[a] + (centres[b] - centres[a]) * t;
        hostRadius = std::min(radii[a], radii[b]);
      }
      pending.push_back({nodes[i]->right.get(), frames[k], nodes[i]->position, centre, along[i], hostRadius / kSqrt2,
                         chain.depth + 1, sideEntry(entries[i]), reportedNode(i)});
    }
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(queued), pending.end());
    return TubeBase{firstRing, frames.front()};
  }

  // Writes a chain's rings with the quads between them and its caps, each
  // ring's frame into frames. Returns the first ring. The arrays come as
  // views, which the host's calls leave alone.
  TubeRing writeRings(const PendingChain& chain, bool fixedFirst, bool closeFoot, std::span<const CentrelineRing> rings,
                      std::span<SegmentFrame> frames, std::span<const SkeletonNode* const> nodes,
                      std::span<const Vec3> centres, std::span<const double> radii, std::span<const double> along) {
    TubeRing previousRing{};
    TubeRing firstRing{};
    double previousV = 0.0;
    carryFrames(chain.hostFrame, !fixedFirst, rings, frames);
    for (std::size_t k = 0; k < rings.size(); ++k) {
      const std::size_t i = rings[k].node;
      const double lengthRatio = ratio(along[i], settings_.referenceLength);
      const double v = settings_.vBase + lengthRatio;  // vAt(along[i])
      const TubeRing ring = writeRing(*nodes[i], centres[i], frames[k], radii[i], lengthRatio, v, chain.depth);
      if (k == 0) {
        firstRing = ring;
        if (closeFoot) {
          writeCap(ring, *nodes[i], centres[i], -rings[k].tangent, radii[i], along[i], chain.depth, CapSide::Foot);
        }
      } else {
        writeRingQuads(mesh_, previousRing, ring, surfaceOf(*nodes[i]), subdivide_, v, previousV);
      }
      previousRing = ring;
      previousV = v;
    }
    const std::size_t tip = rings.back().node;
    writeCap(previousRing, *nodes[tip], centres[tip], rings.back().tangent, radii[tip], along[tip], chain.depth,
             CapSide::Tip);
    return firstRing;
  }

  // Adds the chain's nodes to the report, when one is kept. Returns the index
  // of its first node there, or -1.
  std::int32_t reportChain(const PendingChain& chain, const std::vector<const SkeletonNode*>& nodes,
                           const std::vector<Vec3>& centres, const std::vector<double>& radii,
                           const std::vector<double>& along) {
    if (report_ == nullptr) return -1;
    const auto first = static_cast<std::int32_t>(report_->nodes.size());
    const std::int32_t chainIndex = report_->chainCount++;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      Vec3 direction = nodes.size() < 2          ? normalized(nodes[i]->segment)
                       : i + 1 < nodes.size()    ? normalized(centres[i + 1] - centres[i])
                                                 : normalized(centres[i] - centres[i - 1]);
      GCOutputNode out{};
      out.position[0] = centres[i].x;
      out.position[1] = centres[i].y;
      out.position[2] = centres[i].z;
      out.direction[0] = direction.x;
      out.direction[1] = direction.y;
      out.direction[2] = direction.z;
      out.radius = radii[i];
      out.along = along[i];
      out.tree = report_->tree;
      out.chain = chainIndex;
      out.parent = i == 0 ? chain.hostNode : first + static_cast<std::int32_t>(i) - 1;
      out.depth = chain.depth;
      out.stepIndex = nodes[i]->stepIndex;
      out.isTwig = nodes[i]->isTwig;
      out.isTrunk = nodes[i]->isTrunk;
      report_->nodes.push_back(out);
    }
    return first;
  }

  // The radius entry of the right child of the node of entry, as a hint:
  // TubeRadii::at checks it.
  std::size_t sideEntry(std::size_t entry) const { return radii_.rightOf(entry); }

  double vAt(double along) const { return settings_.vBase + ratio(along, settings_.referenceLength); }

  static const char* surfaceOf(const SkeletonNode& node) { return node.isTwig ? kTwigSurface : kTrunkSurface; }

  // The corners are those of makeSquareRing(r, r) placed in the frame.
  // lengthRatio is the length along the tree over the reference length, v
  // the ring's "GC_branch" v.
  TubeRing writeRing(const SkeletonNode& node, const Vec3& centre, const SegmentFrame& frame, double r,
                     double lengthRatio, double v, int depth) {
    const Vec3 y[2] = {frame.axisY * r, frame.axisY * -r};
    const Vec3 z[2] = {frame.axisZ * r, frame.axisZ * -r};
    const float thick = static_cast<float>(std::clamp(ratio(r, settings_.thickReference), 0.0, 1.0));
    PointMapValues maps = pointMapValues(static_cast<float>(std::clamp(lengthRatio, 0.0, 1.0)), thick, 0.0f,
                                         static_cast<float>(v), frame.axisX, depth, node.stepIndex);
    TubeRing ring;
    ring[0] = writePoint((centre + y[0]) + z[0], maps, 0);
    ring[1] = writePoint((centre + y[1]) + z[0], maps, 1);
    ring[2] = writePoint((centre + y[1]) + z[1], maps, 2);
    ring[3] = writePoint((centre + y[0]) + z[1], maps, 3);
    return ring;
  }

  GCPointID writePoint(const Vec3& position, PointMapValues& maps, int corner) {
    const GCPointID point = mesh_.addPoint(position);
    maps.uv[0] = static_cast<float>(corner * 0.25);
    writePointMaps(context_, mesh_, point, maps);
    return point;
  }

  // A pyramid as high as the ring's radius, its apex on the axis beyond the ring.
  void writeCap(const TubeRing& ring, const SkeletonNode& node, const Vec3& centre, const Vec3& outward, double r,
                double along, int depth, CapSide side) {
    const GCPointID apex = mesh_.addPoint(centre + outward * r);
    const Vec3 growth = side == CapSide::Tip ? outward : -outward;
    writePointMaps(context_, mesh_, apex, mapValues(along, 0.0f, 0.125f, growth, depth, node.stepIndex));
    writeTubeCap(mesh_, ring, apex, side, surfaceOf(node), subdivide_, vAt(along));
  }

  PointMapValues mapValues(double along, float thick, float u, const Vec3& growth, int depth, int stepIndex) const {
    const float range = static_cast<float>(std::clamp(ratio(along, settings_.referenceLength), 0.0, 1.0));
    return pointMapValues(range, thick, u, static_cast<float>(vAt(along)), growth, depth, stepIndex);
  }

  const OutputContext& context_;
  const TubeSettings& settings_;
  host::MeshEdit& mesh_;
  bool subdivide_;
  const SkeletonNode& root_;
  TubeRadii radii_;
  OutputTreeReport* report_;
  // The current chain's nodes and what is found for them, kept from chain to
  // chain so that their room is allocated once per tree.
  std::vector<const SkeletonNode*> nodes_;
  std::vector<double> along_;
  std::vector<Vec3> centres_;
  std::vector<double> chainRadii_;
  std::vector<std::size_t> chainEntries_;
  std::vector<CentrelineRing> rings_;
  std::vector<SegmentFrame> frames_;
};

}  // namespace

SegmentFrame treeBaseFrame() {
  SegmentFrame frame;
  frame.axisX = Vec3{0.0, 1.0, 0.0};
  frame.axisY = Vec3{-1.0, 0.0, 0.0};
  frame.axisZ = Vec3{0.0, 0.0, 1.0};
  frame.computeAngles();
  return frame;
}

std::optional<TubeBase> writeTreeTubes(const OutputContext& context, const TubeSettings& settings,
                                       host::MeshEdit& mesh, const SkeletonNode& root, bool subdivide, TreeFoot foot,
                                       OutputTreeReport* report) {
  return TreeTubeWriter(context, settings, mesh, subdivide, root, report).write(foot);
}

}  // namespace gc
