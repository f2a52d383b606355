/*
 * Extends a root's tube ring by ring along the left links, each pass handing its ring and frame to
 * the next.
 */
#include "output/root_chain.h"

#include <array>

#include "output/point_maps.h"
#include "output/ring_quads.h"
#include "output/square_ring.h"

namespace gc {

namespace {

constexpr int kRootDensity = 15;  // "GC_density" marks root points with 15

}  // namespace

void writeRootChain(const OutputContext& context, host::MeshEdit& mesh, const TubeRing& previousRing,
                    const SkeletonNode* node, bool subdivide, const SegmentFrame& parentFrame, double step,
                    const Vec3& offset, double turn) {
  TubeRing previous = previousRing;
  SegmentFrame parent = parentFrame;
  for (; node != nullptr; node = node->left.get(), step += 1) {
    // Step 0 spans v from 0 to 0.1 and step 1 from 0.1 to 0.2, so neighbouring bands meet at the
    // same v.
    const float vPrevious = static_cast<float>(step / 10);
    const float vCurrent = static_cast<float>((step + 1) / 10);

    SegmentFrame frame;
    frame.axisX = normalized(node->segment);
    // Starting from the previous frame's axisZ keeps the corners of successive rings lined up, so
    // the quads between them do not twist.
    frame.axisY = cross(parent.axisZ, frame.axisX);
    frame.axisZ = cross(frame.axisX, frame.axisY);
    frame.computeAngles();

    const double r = context.branchThickness * node->thickness;
    std::array<Vec3, 4> corners;
    makeSquareRing(corners, r, r, 0.0, 0.0);
    frame.toWorld(corners.data(), 4, node->position);

    TubeRing ring;
    for (int k = 0; k < 4; ++k) {
      // The turn comes before the move because the root is built about the origin; the other order
      // would swing offset round as well.
      ring[k] = mesh.addPoint(rotateY(corners[k], turn) + offset);
      writePointMaps(context, mesh, ring[k], -1.0f, 0.0f, static_cast<float>(k * 0.25), vCurrent, Vec3{},
                     kRootDensity, 0);
    }
    writeRingQuads(mesh, previous, ring, kRootSurface, subdivide, vCurrent, vPrevious);
    previous = ring;
    parent = frame;
  }
}

}  // namespace gc
