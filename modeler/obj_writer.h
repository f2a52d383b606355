#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "modeler/foreground_layer.h"
#include "modeler/output_buffer.h"
#include "modeler/picture_files.h"

namespace gc::modeler {

// The foreground layer as Wavefront OBJ text.
//
// `mtllib` naming materialLibrary when one is given; `v` lines in point
// order, numbers in shortest round-trip form; `vt` lines for the texture
// map the faces use: "GC_branch" on a bare tree, and on a dressed one
// (one carrying "GC_leaf_uv" or "GC_bark_uv") "GC_bark_uv" for the faces of the tubes and "GC_leaf_uv" for
// those on "GC_leaf" (OBJ has one texture value a corner). Each map gives
// one line per point with a value there (in point order), then one per
// polygon's own value (a seam corner, in (polygon, point) order); one
// `vt 0 0` follows for corners without either when there are any. When the
// layer has polygons of three or more points, one `vn` per point, its
// smooth normal (point_normals.h). Then the polygons without a surface (under
// `usemtl Default` when a library is named), then one group per surface in
// the order the surfaces first appear (`g` and `usemtl` with the surface's
// name), each in creation order: one-point polygons as `p`, two-point
// polygons as `l` (point indices only), the others as `f` with
// `point/texture/normal` indices (`point//normal` without a map).
std::string objText(const ForegroundLayer& layer, std::string_view materialLibrary = {});
void writeObj(OutputBuffer& out, const ForegroundLayer& layer, std::string_view materialLibrary = {});

// The material library of the layer's .obj: a `newmtl` per material its
// `usemtl` lines name, in the same order, with the surface's colour as Kd,
// the same linear values as the .glb's base colour (surface_colours.h), no
// specular colour and illum 1. With pictures (their names as the .mtl
// beside them gives them), "GC_leaf" shows the leaf picture (`map_Kd`,
// Kd 1 1 1) cut out by its alpha (`map_d`, the same file: readers take the
// cut-out from map_d, not from map_Kd's alpha), and every other material
// with faces, on a layer with "GC_bark_uv", the bark picture (`map_Kd`, Kd
// the .glb's bark tint).
std::string objMaterialText(const ForegroundLayer& layer, const PictureFiles& pictures = {});
void writeObjMaterials(OutputBuffer& out, const ForegroundLayer& layer, const PictureFiles& pictures = {});

// Where the material library of an .obj goes: beside it, its extension
// replaced by .mtl (appended when the .obj is itself named .mtl).
std::filesystem::path objMaterialPath(const std::filesystem::path& obj);

// A double in shortest round-trip form ("0.1", "1e-05", "-0").
std::string shortestText(double value);

}  // namespace gc::modeler
