#pragma once

#include <filesystem>
#include <string>

#include "modeler/foreground_layer.h"
#include "modeler/output_buffer.h"
#include "modeler/picture_files.h"

namespace gc::modeler {

// The foreground layer as the host's native object file (IFF FORM LWO2).
//
// One layer: TAGS (the surface names in order of first use, then every other
// tag value), LAYR, PNTS (single-precision points), BBOX, and one VMAP per
// vertex map with its per-point values; then the polygons in creation order,
// one POLS chunk per run of polygons of one type (FACE, PTCH, ...; two-point
// skeleton links are FACE polygons of two points), each followed by its
// PTAG SURF, one PTAG per further tag type (COLR, ...) and one VMAD per map
// with per-polygon values inside the run, polygon indices counted within the
// run; last a minimal SURF chunk per surface name, with its colour
// (surface_colours.h). Polygons without a surface go on "Default".
//
// A dressed tree with pictures (their names as the file names them, beside
// it): a CLIP (still image) per picture, and the surfaces' colour channel an
// image map block (BLOK IMAP, UV projection): "GC_leaf" the leaf picture
// through "GC_leaf_uv" (clamped at the edge, both sides seen), every other
// surface with faces, when the layer has "GC_bark_uv", the bark picture
// through it (repeating, metres).
// Everything big-endian; strings null-terminated and padded to even length;
// indices in the variable-length form (2 bytes below 0xFF00, else 4 bytes
// with 0xFF in the top byte).
//
// The format's frame is left-handed (+y up), the layer's right-handed like
// OBJ's and glTF's: z is mirrored (points, BBOX, and the z of "GCVT" vector
// maps), and the points of every polygon of three or more are listed in the
// opposite order, so that faces still face out (clockwise seen from the
// front). Readers that honour the format show the
// object where the .obj and .glb are; assimp reads back the layer's own
// coordinates and winding.
//
// Throws ModelerError when the layer cannot be stored: more than 0xFFFFFF
// points or polygons, a polygon of more than 1023 points, or an index that
// names no point or polygon.
std::string lwo2Bytes(const ForegroundLayer& layer, const PictureFiles& pictures = {});
void writeLwo2(OutputBuffer& out, const ForegroundLayer& layer, const PictureFiles& pictures = {});

// Writes the file to path atomically, a block at a time; errors name the
// path.
void writeLwo2(const std::filesystem::path& path, const ForegroundLayer& layer);

}  // namespace gc::modeler
