#pragma once

#include <cstdint>
#include <filesystem>

#include "modeler/background_layer.h"

namespace gc::modeler {

// The largest crown file read unless told otherwise: far above any real
// crown, low enough that a stray huge file fails at once.
inline constexpr std::uintmax_t kDefaultMaxCrownSize = std::uintmax_t{1} << 30;

// Reads one crown file into a background layer.
//
// `.obj` files (any letter case) go through our own reader, every other
// format through the importer's own library (importWithAssimpLibrary) in a
// child process (importIsolated), so a file that crashes assimp becomes an
// error instead of ending the caller.
// Throws ModelerError naming the file when it cannot be read or parsed, when
// it is larger than maxSize bytes, when a coordinate is NaN or infinite, or
// when the importer crashes.
BackgroundLayer readCrown(const std::filesystem::path& path, std::uintmax_t maxSize = kDefaultMaxCrownSize);

}  // namespace gc::modeler
