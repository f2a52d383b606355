#pragma once

#include "host/plugin_interface.h"
#include "growth/last_growth.h"

namespace gc {

// Makes a width × height floating-point RGB picture of last's grown tree:
// every branch path as green lines on black, seen along the z axis, brighter
// nearer the front, framed by the captured background polygons (the layer
// origin always inside the frame, the ground at the bottom row 128).
//
// Returns null when nothing was captured or grown, or when the host gives no
// image. The caller destroys the picture. A crown with no extent in z shades
// every segment 1; one with neither width nor height gives a black picture.
GCImageID makeThumbnail(const LastGrowth& last, int width, int height);

}  // namespace gc
