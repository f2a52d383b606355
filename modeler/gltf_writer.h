#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "modeler/foreground_layer.h"
#include "modeler/output_buffer.h"
#include "modeler/wind_data.h"

namespace gc::modeler {

// The PNG files of the leaf and bark materials; empty for none.
struct GlbPictures {
  std::string leafPng;
  std::string barkPng;
};

// The foreground layer as binary glTF 2.0 (.glb): one scene, one node, one
// mesh, in the layer's own frame (y up).
//
// Polygons are grouped into primitives by surface and kind, in the order each
// group first appears: polygons of three or more points (FACE and PTCH alike)
// as TRIANGLES, quads split along their first diagonal and larger polygons
// into fans from their first point, keeping the layer's winding
// (counter-clockwise seen from the side Newell's normal points to);
// two-point polygons as LINES; one-point polygons as POINTS.
//
// A vertex is a point together with its "GC_branch" value in the polygon
// (the polygon's own value where it has one, else the point's, else 0, 0),
// so the points of a texture seam get one vertex per value. Attributes:
// POSITION; for TRIANGLES also NORMAL, the point's unit-length sum of the
// Newell normals of the primitive's faces that use it ((0, 1, 0) where they
// cancel), and, when the layer has a "GC_branch" map, TEXCOORD_0 = (u, 1 − v)
// (glTF counts v from the top of the image). For every primitive, each of the
// tree's maps the layer has, as a float attribute of the point's value:
// "GC_range" as _GC_RANGE and "GC_thick" as _GC_THICK (weights, SCALAR),
// "GC_vectors" as _GC_VECTORS (VEC3), "GC_density" as _GC_DENSITY (VEC2, two
// whole numbers); a point without a value gets 0 in every component (the
// tool leaves vectors and density out together, where the vector is 0).
//
// One material per surface, named after it, coloured as surface_colours.h
// has it (bark brown for "GC_trunk", darker brown for "GC_root", green for
// "GC_twig", grey for any other surface and for polygons without one,
// material "Default").
//
// Leaves and bark: polygons on "GC_leaf" take TEXCOORD_0 from "GC_leaf_uv";
// every other triangle takes TEXCOORD_1 from "GC_bark_uv" when the layer has
// that map. With pictures, "GC_leaf" gets a material of the leaf picture
// (alpha mode MASK, cut-off 0.5, double-sided) and the tubes with bark one
// of the bark picture on TEXCOORD_1 (repeating); the pictures are embedded in
// the binary chunk after the geometry, each padded to 4 bytes.
//
// Throws ModelerError when a polygon names a point the layer lacks or the
// file would exceed the format's 4 GiB.
std::string glbBytes(const ForegroundLayer& layer);
void writeGlb(OutputBuffer& out, const ForegroundLayer& layer, const GlbPictures& pictures = {});

// One level of detail of a tree: its layer and, for wind, the wind data of
// every point of it.
struct GlbLevel {
  const ForegroundLayer* layer = nullptr;
  const WindData* wind = nullptr;
};

// The levels as above, the first the full tree. With wind data, every
// primitive also carries _WIND (VEC4 float: level, phase, flexibility,
// flutter) and _PIVOT (VEC3 float) of its points. One level makes the one
// node "Grovecraft tree"; several make it a parent of one node a level,
// "tree_LOD0", "tree_LOD1", ..., each with its own mesh, and tree_LOD0 lists
// the others in the MSFT_lod extension with MSFT_screencoverage hints in its
// extras.
void writeGlb(OutputBuffer& out, std::span<const GlbLevel> levels, const GlbPictures& pictures);

// Writes glbBytes(layer) to path atomically; errors name the path.
void writeGlb(const std::filesystem::path& path, const ForegroundLayer& layer);

}  // namespace gc::modeler
