#include "output/root_system_writer.h"

#include <array>
#include <span>
#include <vector>

#include "geometry/segment_frame.h"
#include "output/point_maps.h"
#include "output/ring_quads.h"
#include "output/root_chain.h"
#include "output/root_system.h"

namespace gc {

namespace {

struct SocketPair {
  GCPointID lower = nullptr;
  GCPointID upper = nullptr;
};

// u of the sockets of direction k: a quarter turn and a half past k / n, so
// that the band's seam falls at the trunk's corner 0.
float socketU(int k, int n) {
  if (k == 0) return 0.375f;
  float u = static_cast<float>(static_cast<double>(k) / n + 0.375);
  if (u > 1.0f) u -= 1.0f;
  return u;
}

// The two socket points of direction k, b (the trunk's base radius) and b + w
// below the turned and moved direction, then their maps: both ranges, both
// thicknesses, both texture values.
SocketPair writeSocketPair(const OutputContext& context, host::MeshEdit& mesh, int k, double b, double w,
                           const Vec3& offset, double turn) {
  const Vec3 p = rotateY(context.ringDirections[k], turn) + offset;
  SocketPair pair;
  pair.lower = mesh.addPoint(p - Vec3{0.0, b + w, 0.0});
  pair.upper = mesh.addPoint(p - Vec3{0.0, b, 0.0});
  const std::array range{-1.0f};
  const std::array thick{0.0f};
  const std::array uv{socketU(k, context.numberOfRoots), 0.0f};
  if (context.assignRangeMap == 1) {
    mesh.setPointMap(pair.lower, GC_VMAP_WGHT, kRangeMapName, range);
    mesh.setPointMap(pair.upper, GC_VMAP_WGHT, kRangeMapName, range);
  }
  if (context.assignThickMap == 1) {
    mesh.setPointMap(pair.lower, GC_VMAP_WGHT, kThickMapName, thick);
    mesh.setPointMap(pair.upper, GC_VMAP_WGHT, kThickMapName, thick);
  }
  mesh.setPointMap(pair.lower, GC_VMAP_TXUV, kBranchMapName, uv);
  mesh.setPointMap(pair.upper, GC_VMAP_TXUV, kBranchMapName, uv);
  return pair;
}

// Records in quadrantBounds the index of each direction that leaves the
// quadrant of the one before: +x −z, then −x −z, −x +z, +x +z. The fourth
// bound is n + 1. A sweep below a full turn changes quadrant at most three
// times; a direction that rounding pushes past the last quadrant is ignored.
// Returns how many changes of quadrant were recorded.
int findQuadrantBounds(OutputContext& context) {
  static constexpr std::array<std::array<double, 2>, 4> kSigns{{{1, -1}, {-1, -1}, {-1, 1}, {1, 1}}};
  const int n = context.numberOfRoots;
  int count = 0;
  for (int m = 0; m < n; ++m) {
    const Vec3& d = context.ringDirections[m];
    const auto& [sx, sz] = kSigns[static_cast<std::size_t>(count)];
    if ((sx * d.x < 0 || sz * d.z < 0) && count < 3) {
      context.quadrantBounds[static_cast<std::size_t>(count)] = m;
      ++count;
    }
  }
  context.quadrantBounds[3] = n + 1;
  return count;
}

}  // namespace

void writeRootSystem(OutputContext& context, host::MeshEdit& mesh, bool subdivide, const TubeRing* trunkBottomRing,
                     const Vec3& offset, double turn) {
  if (trunkBottomRing == nullptr || !context.ringDirections || !context.roots || !context.roots->root) return;
  const int n = context.numberOfRoots;
  if (n < kMinimumRootCount) return;
  const TubeRing& trunk = *trunkBottomRing;
  const double b = context.trunkBaseFactor * context.trunkThickness + context.tipsThickness;
  const double w = 2 * context.branchThickness * context.roots->root->thickness;

  // Sockets and root tubes, root by root.
  std::vector<SocketPair> sockets;
  sockets.reserve(static_cast<std::size_t>(n));
  sockets.push_back(writeSocketPair(context, mesh, 0, b, w, offset, turn));
  int i = 0;
  for (const TreeEntry* entry = context.roots.get(); entry && entry->root; entry = entry->next.get(), ++i) {
    const bool last = !entry->next || !entry->next->root;
    if (!last) sockets.push_back(writeSocketPair(context, mesh, i + 1, b, w, offset, turn));
    const SocketPair& here = sockets[static_cast<std::size_t>(i)];
    const SocketPair& next = last ? sockets[0] : sockets[static_cast<std::size_t>(i) + 1];

    SegmentFrame rootFrame;
    rootFrame.axisX = normalized(entry->root->segment);
    rootFrame.axisZ = normalized(cross(rootFrame.axisX, Vec3{0.0, 1.0, 0.0}));
    rootFrame.axisY = normalized(cross(rootFrame.axisX, rootFrame.axisZ));
    const TubeRing socketRing{here.upper, here.lower, next.lower, next.upper};
    writeRootChain(context, mesh, socketRing, entry->root.get(), subdivide, rootFrame, 0.0, offset, turn);
  }

  // A ring that does not start at +x and sweep through all four quadrants
  // (its socket radius is 0 or negative: trunk and tip thicknesses of 0 or
  // below) has no junction to close; its bounds would index past the sockets.
  if (findQuadrantBounds(context) < 3 || context.quadrantBounds[0] < 1) return;
  const auto& bounds = context.quadrantBounds;
  auto upper = [&](int l) { return sockets[static_cast<std::size_t>(l == n ? 0 : l)].upper; };
  auto polygon = [&](std::span<const GCPointID> points) {
    return mesh.addPolygon(tubePolygonType(subdivide), kTrunkSurface, points);
  };
  auto seam = [&](GCPointID point, GCPolygonID in, float u, float v) {
    mesh.setPolygonPointMap(point, in, GC_VMAP_TXUV, kBranchMapName, std::array{u, v});
  };

  // The junction's V at the trunk's corner 0; 0 for a tree without length.
  const float vBase = context.referenceLength != 0.0
                          ? static_cast<float>(context.trunkBaseFactor * context.trunkThickness /
                                               context.referenceLength)
                          : 0.0f;
  const int seamSocket = static_cast<int>((n + 1) - (n + 1) * 0.375);

  // Fans: one triangle per neighbouring pair of sockets inside a quadrant,
  // on the trunk corner of that quadrant; the pair at a quadrant's first
  // socket is left to a closing quad.
  int l = 1;
  for (int m = 0; m < 4; ++m) {
    const int corner = (2 + m) % 4;
    for (; l < bounds[static_cast<std::size_t>(m)]; ++l) {
      if (m > 0 && l == bounds[static_cast<std::size_t>(m) - 1]) continue;
      const std::array points{trunk[static_cast<std::size_t>(corner)], upper(l - 1), upper(l)};
      const GCPolygonID fan = polygon(points);
      if (corner == 0 && l <= seamSocket) seam(trunk[0], fan, 1.0f, vBase);
      if (l == seamSocket) seam(upper(seamSocket), fan, 1.1f, 0.0f);
    }
  }

  // Closing polygons: the gap between trunk corners 1 and 2 at socket 0, then
  // one quad at the first socket of each further quadrant.
  polygon(std::array{trunk[2], trunk[1], upper(0)});
  polygon(std::array{trunk[3], trunk[2], upper(bounds[0] - 1), upper(bounds[0])});
  const GCPolygonID seamQuad = polygon(std::array{trunk[0], trunk[3], upper(bounds[1] - 1), upper(bounds[1])});
  seam(trunk[0], seamQuad, 1.1f, vBase);
  polygon(std::array{trunk[1], trunk[0], upper(bounds[2] - 1), upper(bounds[2])});
}

}  // namespace gc
