#pragma once

#include <string>

#include "modeler/foreground_layer.h"
#include "modeler/output_buffer.h"

namespace gc::modeler {

// The layer dump: the foreground layer as one JSON line, for tests, tools and
// diffing:
//   {"points": [[x, y, z], ...],
//    "polygons": [{"type": "FACE", "surface": null, "points": [0, 1], "tags": {"COLR": "Brown"}}, ...],
//    "vmaps": [{"type": "WGHT", "name": "GC_range", "dimension": 1,
//               "points": [[pointIndex, [v]], ...], "corners": [[polygonIndex, pointIndex, [u, v]], ...]}]}
// Points, polygons and maps in creation order, a map's entries by ascending
// index; type codes as their four characters; doubles shortest round-trip.
// The text ends with a newline.
std::string layerDumpText(const ForegroundLayer& layer);
void writeLayerDump(OutputBuffer& out, const ForegroundLayer& layer);

// A type code as its four characters ("FACE"); codes that are not four
// printable characters are written as the hexadecimal number ("0x0000002A").
std::string typeCodeText(GCTypeCode code);

}  // namespace gc::modeler
