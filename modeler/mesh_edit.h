#pragma once

#include <cstdint>
#include <vector>

#include "modeler/background_layer.h"
#include "modeler/foreground_layer.h"
#include "modeler/progress_monitor.h"
#include "modeler/tool_name_cache.h"
#include "module/host/plugin_interface.h"

namespace gc::modeler {

// MeshEditOperation: the mesh-edit operation handed to one build.
//
// Serves the background layers (read only: polygon count and scan in layer
// order, then file order; point positions widened from float; Newell normals)
// and records everything the tool adds into the given foreground layer.
// Identifiers are never null and never shared between background and
// foreground; an identifier this operation did not hand out is refused (a
// query answers 0, an add answers null, a tag or map value is dropped). Both
// layers must outlive the operation, which finishes the foreground when it
// ends.
class MeshEditOperation {
 public:
  // progress, when given, shows the output arriving.
  MeshEditOperation(const std::vector<BackgroundLayer>& background, ForegroundLayer& foreground,
                    ProgressMonitors* progress = nullptr);
  MeshEditOperation(const MeshEditOperation&) = delete;
  MeshEditOperation& operator=(const MeshEditOperation&) = delete;
  ~MeshEditOperation();

  GCMeshEditOp* op() { return &op_; }

 private:
  static MeshEditOperation& self(void* state) { return *static_cast<MeshEditOperation*>(state); }

  int polygonCount(int layerMode) const;
  int polygonScan(GCPolygonScanFunc scan, void* userData, int layerMode) const;
  int pointInfo(GCPointID point, double position[3]) const;
  int polygonNormal(GCPolygonID polygon, double normal[3]) const;
  GCPointID addPoint(const double position[3]);
  GCPolygonID addPolygon(GCTypeCode type, const char* surface, int pointCount, const GCPointID* points);
  void polygonTag(GCPolygonID polygon, GCTypeCode tagType, const char* value);
  void pointValue(GCPointID point, GCTypeCode type, const char* name, int dimension, const float* values);
  void cornerValue(GCPointID point, GCPolygonID polygon, GCTypeCode type, const char* name, int dimension,
                   const float* values);

  // The map of that type and name, created when the layer has none.
  VertexMap& map(GCTypeCode type, const char* name, int dimension) {
    if (const std::size_t* known = maps_.find(name, type)) return foreground_.mapAt(*known);
    return newlyNamedMap(type, name, dimension);
  }
  // The interned name (a surface, a tag value) the tool passed.
  NameId nameId(const char* name) {
    if (const NameId* known = names_.find(name, 0)) return *known;
    return newlyNamedId(name);
  }
  // The same, for a name not in the cache: looked up in the layer.
  [[gnu::cold]] VertexMap& newlyNamedMap(GCTypeCode type, const char* name, int dimension);
  [[gnu::cold]] NameId newlyNamedId(const char* name);

  const std::vector<BackgroundLayer>& background_;
  ForegroundLayer& foreground_;
  ProgressMonitors* progress_;
  std::vector<std::uint32_t> corners_;  // of the polygon being added
  ToolNameCache<std::size_t> maps_;  // places in the layer's maps
  ToolNameCache<NameId> names_;
  GCMeshEditOp op_{};
};

}  // namespace gc::modeler
