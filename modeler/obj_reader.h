#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "modeler/background_layer.h"

namespace gc::modeler {

// Reads a Wavefront OBJ crown into one background layer.
//
// Every coordinate is converted with std::from_chars straight to the nearest
// 32-bit float, so a crown depends only on its text. `f` gives one FACE
// polygon of its corners; each segment of an `l` element a two-point polygon;
// each point of a `p` element a one-point polygon; all in file order, corner
// order kept. Texture and normal parts of corners are ignored, negative
// indices count back from the last vertex so far, `#` starts a comment, a line
// ending in `\` continues on the next, and the other OBJ statements are
// skipped. Throws ModelerError naming the file and line for a bad number, a
// non-finite coordinate, an index outside the vertices so far, an element
// without indices or an unknown statement.
BackgroundLayer parseObjCrown(std::string_view text, const std::string& sourceName);

// Reads the file and parses it; an unreadable file is a ModelerError naming it.
BackgroundLayer readObjCrown(const std::filesystem::path& path);

}  // namespace gc::modeler
