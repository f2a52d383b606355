#include "growth/background_capture.h"

namespace gc {

void capturePolygons(int, host::MeshEdit&) {}

void releasePolygons() {}

}  // namespace gc
