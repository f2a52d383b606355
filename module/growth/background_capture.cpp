#include "growth/background_capture.h"

#include <new>

namespace gc {

void capturePolygons(CapturedPolygons& captured, int count, host::MeshEdit& mesh) {
  releasePolygons(captured);
  if (count <= 0) return;

  captured.records.reset(new (std::nothrow) SourcePolygon[static_cast<size_t>(count)]);
  if (!captured.records) return;
  captured.count = count;

  int captureIndex = 0;
  mesh.scanBackground([&](const GCPolygonInfo& info) {
    if (info.type != GC_TYPE_FACE || info.pointCount < 3) return true;
    // The count came from an earlier scan; never fill past it.
    if (captureIndex >= count) return false;
    SourcePolygon& record = captured.records[static_cast<size_t>(captureIndex)];
    record.normal = mesh.polygonNormal(info.polygon);
    record.polygonId = info.polygon;
    record.vertexCount = info.pointCount;
    // A vertex array that cannot be had leaves an empty polygon (area 0,
    // tips at the origin) rather than failing the build.
    record.vertices.reset(new (std::nothrow) Vec3[static_cast<size_t>(info.pointCount)]);
    if (record.vertices) {
      for (int i = 0; i < info.pointCount; ++i) record.vertices[i] = mesh.pointPosition(info.points[i]);
    }
    ++captureIndex;
    return true;
  });
}

void releasePolygons(CapturedPolygons& captured) {
  captured.records.reset();
  captured.count = 0;
}

}  // namespace gc
