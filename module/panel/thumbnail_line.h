#pragma once

#include "host/plugin_interface.h"

namespace gc {

// A host picture being drawn on, with the size it was created with.
struct ThumbnailCanvas {
  const GCImageFuncs* image = nullptr;
  GCImageID picture = nullptr;
  int width = 0;
  int height = 0;
};

// Draws one shaded green segment from (x0, y0) to (x1, y1), two pixels per
// step in 16.16 fixed point, stopping before the far end's column (or row).
// A pixel takes the green intensity only when it is brighter than the green
// it holds (red and blue become 0); pixels outside the canvas are not
// plotted. Equal end points draw nothing.
void drawThumbnailLine(const ThumbnailCanvas& canvas, int x0, int y0, int x1, int y1, float shade);

}  // namespace gc
