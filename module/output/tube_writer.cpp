#include "output/tube_writer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "output/point_maps.h"
#include "output/ring_quads.h"
#include "output/square_ring.h"

namespace gc {

namespace {

// A chain waiting to be written, with what it takes over from its host node.
struct PendingChain {
  const SkeletonNode* first = nullptr;
  SegmentFrame hostFrame;
  Vec3 hostPosition;
  double hostLength = 0.0;
  int depth = 0;
};

// The frame of a node's ring from the frame before it. The axes are kept
// unit length so that long chains cannot shrink them to zero; a zero segment
// keeps the previous direction, and a segment along the previous axisZ the
// previous axisY, so the ring never loses its orientation.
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

// a / b, or 0 when b is 0.
double ratio(double a, double b) { return b != 0.0 ? a / b : 0.0; }

class TreeTubeWriter {
 public:
  TreeTubeWriter(const OutputContext& context, host::MeshEdit& mesh, bool subdivide, const TubeScale& scale)
      : context_(context), mesh_(mesh), subdivide_(subdivide), scale_(scale) {}

  std::optional<TubeBase> write(const SkeletonNode& root) {
    std::vector<PendingChain> pending{{&root, treeBaseFrame(), root.position, 0.0, 0}};
    std::optional<TubeBase> base;
    while (!pending.empty()) {
      const PendingChain chain = pending.back();
      pending.pop_back();
      std::optional<TubeBase> first = writeChain(chain, pending);
      if (chain.first == &root) base = first;
    }
    return base;
  }

 private:
  // Writes one chain and queues its side chains so that they come next, in
  // base-to-tip order. Returns the chain's first ring.
  std::optional<TubeBase> writeChain(const PendingChain& chain, std::vector<PendingChain>& pending) {
    const bool hasTube = chain.first->left != nullptr;
    std::vector<PendingChain> sides;
    std::optional<TubeBase> first;
    TubeRing previous{};
    double vPrevious = 0.0;
    SegmentFrame frame = chain.hostFrame;
    Vec3 position = chain.hostPosition;
    double along = chain.hostLength;
    for (const SkeletonNode* node = chain.first; node != nullptr; node = node->left.get()) {
      along += distance(position, node->position);
      position = node->position;
      frame = ringFrame(frame, node->segment);
      if (hasTube) {
        const double v = scale_.vBase + ratio(along, scale_.referenceLength);
        const TubeRing ring = writeRing(*node, frame, along, v, chain.depth);
        if (first) {
          writeRingQuads(mesh_, previous, ring, node->isTwig ? kTwigSurface : kTrunkSurface, subdivide_, v,
                         vPrevious);
        } else {
          first = TubeBase{ring, frame};
        }
        previous = ring;
        vPrevious = v;
      }
      if (node->right) sides.push_back({node->right.get(), frame, position, along, chain.depth + 1});
    }
    pending.insert(pending.end(), sides.rbegin(), sides.rend());
    return first;
  }

  TubeRing writeRing(const SkeletonNode& node, const SegmentFrame& frame, double along, double v, int depth) {
    const double r = tubeRadius(context_, node);
    std::array<Vec3, 4> corners;
    makeSquareRing(corners, r, r, 0.0, 0.0);
    frame.toWorld(corners.data(), 4, node.position);
    const float range = static_cast<float>(std::clamp(ratio(along, scale_.referenceLength), 0.0, 1.0));
    const float thick = static_cast<float>(std::clamp(ratio(r, scale_.thickReference), 0.0, 1.0));
    TubeRing ring;
    for (int k = 0; k < 4; ++k) {
      ring[k] = mesh_.addPoint(corners[k]);
      writePointMaps(context_, mesh_, ring[k], range, thick, static_cast<float>(k * 0.25), static_cast<float>(v),
                     frame.axisX, depth, node.stepIndex);
    }
    return ring;
  }

  const OutputContext& context_;
  host::MeshEdit& mesh_;
  bool subdivide_;
  const TubeScale& scale_;
};

}  // namespace

double tubeRadius(const OutputContext& context, const SkeletonNode& node) {
  const double scale = node.isTrunk ? context.trunkThickness : context.branchThickness;
  return node.thickness * scale + context.tipsThickness;
}

SegmentFrame treeBaseFrame() {
  SegmentFrame frame;
  frame.axisX = Vec3{0.0, 1.0, 0.0};
  frame.axisY = Vec3{-1.0, 0.0, 0.0};
  frame.axisZ = Vec3{0.0, 0.0, 1.0};
  frame.computeAngles();
  return frame;
}

std::optional<TubeBase> writeTreeTubes(const OutputContext& context, host::MeshEdit& mesh, const SkeletonNode& root,
                                       bool subdivide, const TubeScale& scale) {
  return TreeTubeWriter(context, mesh, subdivide, scale).write(root);
}

}  // namespace gc
