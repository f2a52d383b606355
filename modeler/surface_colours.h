#pragma once

#include <array>
#include <string_view>

namespace gc::modeler {

// The base colour every writer gives a surface, as sRGB values in [0, 1]:
// bark brown for "GC_trunk", a darker brown for "GC_root", green for
// "GC_twig", light grey for any other surface and for polygons without one.
// The three tree surfaces differ so that readers which merge equal materials
// keep them apart.
std::array<float, 3> surfaceColour(std::string_view surface);

// The same colour as linear values, for formats that take linear colour
// (glTF's base colour, the .mtl written beside an .obj).
std::array<double, 3> linearSurfaceColour(std::string_view surface);

// The linear factor a surface's bark picture is multiplied by: a green tint
// for "GC_twig", so that young wood reads apart from the trunk, white (the
// picture as drawn) for the others.
std::array<double, 3> barkPictureTint(std::string_view surface);

}  // namespace gc::modeler
