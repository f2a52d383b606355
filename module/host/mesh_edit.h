#pragma once

#include <span>

#include "geometry/vec3.h"
#include "host/plugin_interface.h"

namespace gc::host {

// MeshEdit: the build's mesh-edit operation as plain C++.
//
// Wraps the host's GCMeshEditOp without owning it. Host results are passed on
// as they come; the writers test none of them.
class MeshEdit {
 public:
  explicit MeshEdit(GCMeshEditOp* op) : op_(op) {}

  // Number of polygons in the background layers, usable or not.
  int backgroundPolygonCount() const { return op_->polygonCount(op_->state, GC_LAYER_BACKGROUND); }

  // Calls visit(const GCPolygonInfo&) for every background polygon in the
  // host's scan order; visit returns true to go on.
  template <class Visit>
  void scanBackground(Visit&& visit) const {
    auto trampoline = [](void* data, const GCPolygonInfo* info) -> int {
      return (*static_cast<Visit*>(data))(*info) ? 0 : 1;
    };
    op_->polygonScan(op_->state, trampoline, &visit, GC_LAYER_BACKGROUND);
  }

  // A point's position; (0, 0, 0) when the host does not know it.
  Vec3 pointPosition(GCPointID point) const {
    double p[3] = {0.0, 0.0, 0.0};
    op_->pointInfo(op_->state, point, p);
    return {p[0], p[1], p[2]};
  }

  // A polygon's unit normal as the host computes it; (0, 0, 0) when it has none.
  Vec3 polygonNormal(GCPolygonID polygon) const {
    double n[3] = {0.0, 0.0, 0.0};
    op_->polygonNormal(op_->state, polygon, n);
    return {n[0], n[1], n[2]};
  }

  GCPointID addPoint(const Vec3& position) {
    const auto p = position.components();
    return op_->addPoint(op_->state, p.data());
  }

  GCPolygonID addFace(const char* surface, std::span<const GCPointID> points) {
    return op_->addFace(op_->state, surface, static_cast<int>(points.size()), points.data());
  }

  GCPolygonID addPolygon(GCTypeCode type, const char* surface, std::span<const GCPointID> points) {
    return op_->addPolygon(op_->state, type, nullptr, surface, static_cast<int>(points.size()), points.data());
  }

  void tagPolygon(GCPolygonID polygon, GCTypeCode tagType, const char* value) {
    op_->polygonTag(op_->state, polygon, tagType, value);
  }

  void setPointMap(GCPointID point, GCTypeCode mapType, const char* name, std::span<const float> values) {
    op_->pointVMap(op_->state, point, mapType, name, static_cast<int>(values.size()), values.data());
  }

  void setPolygonPointMap(GCPointID point, GCPolygonID polygon, GCTypeCode mapType, const char* name,
                          std::span<const float> values) {
    op_->pointPolygonVMap(op_->state, point, polygon, mapType, name, static_cast<int>(values.size()),
                          values.data());
  }

 private:
  GCMeshEditOp* op_;
};

}  // namespace gc::host
