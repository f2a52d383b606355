#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "modeler/background_layer.h"
#include "modeler/crown_reader.h"

namespace gc::modeler {

// Reads a Wavefront OBJ crown into one background layer.
//
// Every coordinate is converted with std::from_chars straight to the nearest
// 32-bit float, so a crown depends only on its text. `f` gives one FACE
// polygon of its corners; each segment of an `l` element a two-point polygon;
// each point of a `p` element a one-point polygon; all in file order, corner
// order kept. Texture and normal parts of corners are ignored, negative
// indices count back from the last vertex so far, `#` starts a comment, a line
// ends at LF, CR LF or a lone CR, a line ending in `\` continues on the next,
// a UTF-8 byte-order mark is skipped, and the other OBJ statements are
// skipped. Throws ModelerError naming the file and line for a bad number, a
// non-finite coordinate, an index outside the vertices so far, an element
// without indices, an unknown statement or a statement longer than
// kLongestStatement. Text quoted in a message has its control bytes escaped.
BackgroundLayer parseObjCrown(std::string_view text, const std::string& sourceName);

// The longest statement (a line, or lines joined by `\`) the reader holds.
inline constexpr std::size_t kLongestStatement = std::size_t{64} << 20;

// Reads the stream in chunks, parsing as it goes, so that its cost follows
// the statements rather than the file; more than maxSize bytes is a
// ModelerError naming sourceName.
BackgroundLayer readObjCrown(std::istream& in, const std::string& sourceName, std::uintmax_t maxSize);

// Reads the file the same way; an unreadable file, or one larger than
// maxSize, is a ModelerError naming it.
BackgroundLayer readObjCrown(const std::filesystem::path& path, std::uintmax_t maxSize = kDefaultMaxCrownSize);

}  // namespace gc::modeler
