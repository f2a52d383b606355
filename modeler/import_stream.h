#pragma once

#include <string>
#include <string_view>

#include "modeler/background_layer.h"

namespace gc::modeler {

// The binary form in which an import child hands its outcome to the parent:
// one kind byte, then for a layer its point count, every coordinate's 32-bit
// float bits, its polygon count and each polygon's type, corner count and
// point indices; for an error the message's length and text; for running out
// of memory nothing more. Numbers are 32-bit in this machine's byte order
// (both ends are the same program). The layer's source is not sent: the
// parent knows which file it asked for.

std::string encodeImportedLayer(const BackgroundLayer& layer);
std::string encodeImportError(std::string_view message);
std::string encodeImportOutOfMemory();

// The longest error message decodeImport accepts.
inline constexpr std::size_t kMaxImportErrorLength = 64 * 1024;

// Rebuilds the outcome from bytes: returns the layer (with `source` set), or
// throws ModelerError with the child's own message, or std::bad_alloc for a
// child that ran out of memory. A stream that is short, too long, claims more
// items than its bytes hold or names a point the layer does not have is a
// ModelerError naming source: "could not be read: the importer's result is
// malformed".
BackgroundLayer decodeImport(std::string_view bytes, const std::string& source);

}  // namespace gc::modeler
