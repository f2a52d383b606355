/*
 * Backs a mesh-edit callback table with plain vectors, so code under test can scan background
 * polygons and append foreground geometry without a host. Callbacks recover the object from the
 * state pointer they are handed. The two layers draw their ids from separate ranges: addPoint
 * returns foreground ids, which the polygon and map callbacks turn back into indices into the
 * recorded vectors.
 */
#include "support/fake_mesh.h"

#include <cmath>

namespace gc::testing {

FakeMesh::FakeMesh() {
  op_.state = this;
  op_.polygonCount = [](void* s, int) { return static_cast<int>(self(s).background.size()); };
  op_.polygonScan = [](void* s, GCPolygonScanFunc scan, void* data, int) {
    FakeMesh& m = self(s);
    for (size_t i = 0; i < m.background.size(); ++i) {
      // The id array and info live only until scan returns, so the receiver has to copy what it
      // wants to keep.
      std::vector<GCPointID> ids;
      for (int p : m.background[i].points) ids.push_back(backgroundId(p));
      const GCPolygonInfo info{backgroundId(static_cast<int>(i)), m.background[i].type,
                               static_cast<int>(ids.size()), ids.data()};
      // A non-zero result from scan ends the walk early, yet the caller still gets 0.
      if (scan(data, &info) != 0) break;
    }
    return 0;
  };
  op_.pointInfo = [](void* s, GCPointID id, double out[3]) {
    const FakeMesh& m = self(s);
    const auto i = indexOf(id);
    // A null id gives -1, and a foreground id gives at least 1 << 28, so both fail here and leave
    // out unwritten.
    if (i < 0 || i >= static_cast<std::intptr_t>(m.backgroundPoints.size())) return 0;
    for (int k = 0; k < 3; ++k) out[k] = m.backgroundPoints[i][k];
    return 1;
  };
  op_.polygonNormal = [](void* s, GCPolygonID id, double out[3]) {
    const FakeMesh& m = self(s);
    return m.newellNormal(m.background[indexOf(id)], out);
  };
  op_.addPoint = [](void* s, const double p[3]) {
    FakeMesh& m = self(s);
    m.points.push_back({p[0], p[1], p[2]});
    return foregroundId(static_cast<int>(m.points.size()) - 1);
  };
  op_.addFace = [](void* s, const char* surface, int n, const GCPointID* ids) {
    return self(s).add(GC_TYPE_FACE, surface, n, ids);
  };
  op_.addPolygon = [](void* s, GCTypeCode type, GCPolygonID, const char* surface, int n, const GCPointID* ids) {
    return self(s).add(type, surface, n, ids);
  };
  op_.polygonTag = [](void* s, GCPolygonID polygon, GCTypeCode tag, const char* value) {
    // The first foreground polygon has id (1 << 28) + 1; indexOf takes off 1 and the base the
    // rest, giving polygon 0. Setting the same tag again replaces its value.
    self(s).polygons[indexOf(polygon) - kForegroundBase].tags[tag] = value;
  };
  op_.pointVMap = [](void* s, GCPointID point, GCTypeCode type, const char* name, int dim, const float* v) {
    self(s).maps.push_back({type, name, static_cast<int>(indexOf(point) - kForegroundBase), -1,
                            std::vector<float>(v, v + dim)});
  };
  op_.pointPolygonVMap = [](void* s, GCPointID point, GCPolygonID polygon, GCTypeCode type, const char* name,
                            int dim, const float* v) {
    self(s).maps.push_back({type, name, static_cast<int>(indexOf(point) - kForegroundBase),
                            static_cast<int>(indexOf(polygon) - kForegroundBase), std::vector<float>(v, v + dim)});
  };
}

GCPolygonID FakeMesh::add(GCTypeCode type, const char* surface, int n, const GCPointID* ids) {
  Polygon p;
  p.type = type;
  // Keeps a null surface distinct from an empty name.
  p.hasSurface = surface != nullptr;
  if (surface) p.surface = surface;
  for (int i = 0; i < n; ++i) p.points.push_back(static_cast<int>(indexOf(ids[i]) - kForegroundBase));
  polygons.push_back(std::move(p));
  return foregroundId(static_cast<int>(polygons.size()) - 1);
}

int FakeMesh::newellNormal(const BackgroundPolygon& polygon, double out[3]) const {
  double nx = 0.0, ny = 0.0, nz = 0.0;
  const size_t n = polygon.points.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& a = backgroundPoints[polygon.points[i]];
    // The modulo pairs the last point with the first, closing the outline.
    const auto& b = backgroundPoints[polygon.points[(i + 1) % n]];
    const double xi = a[0], yi = a[1], zi = a[2], xj = b[0], yj = b[1], zj = b[2];
    nx += (yi - yj) * (zi + zj);
    ny += (zi - zj) * (xi + xj);
    // For the unit square (0,0), (1,0), (1,1), (0,1) at z = 0, only the third edge adds to nz: (1
    // - 0) * (1 + 1) = 2, so the normal becomes (0, 0, 1).
    nz += (xi - xj) * (yi + yj);
  }
  const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
  // Outlines of fewer than three points sum to exactly zero, as their terms cancel; returning here
  // avoids dividing by zero.
  if (l == 0.0) {
    out[0] = out[1] = out[2] = 0.0;
    return 0;
  }
  out[0] = nx / l;
  out[1] = ny / l;
  out[2] = nz / l;
  return 1;
}

}  // namespace gc::testing
