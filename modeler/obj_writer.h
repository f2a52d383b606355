#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "modeler/foreground_layer.h"
#include "modeler/output_buffer.h"

namespace gc::modeler {

// The foreground layer as Wavefront OBJ text.
//
// `mtllib` naming materialLibrary when one is given; `v` lines in point
// order, numbers in shortest round-trip form; when the layer has a
// "GC_branch" texture map, `vt` lines: one per point with a value there (in
// point order), one per polygon's own value (a seam corner, in (polygon,
// point) order), and one `vt 0 0` for corners without either when there are
// any; when it has polygons of three or more points, one `vn` per point, its
// smooth normal (point_normals.h). Then the polygons without a surface (under
// `usemtl Default` when a library is named), then one group per surface in
// the order the surfaces first appear (`g` and `usemtl` with the surface's
// name), each in creation order: one-point polygons as `p`, two-point
// polygons as `l` (point indices only), the others as `f` with
// `point/texture/normal` indices (`point//normal` without the map).
std::string objText(const ForegroundLayer& layer, std::string_view materialLibrary = {});
void writeObj(OutputBuffer& out, const ForegroundLayer& layer, std::string_view materialLibrary = {});

// The material library of the layer's .obj: a `newmtl` per material its
// `usemtl` lines name, in the same order, with the surface's colour as Kd,
// the same linear values as the .glb's base colour (surface_colours.h), no
// specular colour and illum 1.
std::string objMaterialText(const ForegroundLayer& layer);
void writeObjMaterials(OutputBuffer& out, const ForegroundLayer& layer);

// Where the material library of an .obj goes: beside it, its extension
// replaced by .mtl (appended when the .obj is itself named .mtl).
std::filesystem::path objMaterialPath(const std::filesystem::path& obj);

// A double in shortest round-trip form ("0.1", "1e-05", "-0").
std::string shortestText(double value);

}  // namespace gc::modeler
