#pragma once

#include "growth/source_polygon.h"
#include "host/mesh_edit.h"

namespace gc {

// Replaces captured with count records copied from the usable (FACE, three or
// more points) background polygons of the build.
void capturePolygons(CapturedPolygons& captured, int count, host::MeshEdit& mesh);

// Destroys the captured polygons; harmless when there are none.
void releasePolygons(CapturedPolygons& captured);

}  // namespace gc
