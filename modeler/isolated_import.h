#pragma once

#include <cstddef>
#include <filesystem>

#include "modeler/background_layer.h"

namespace gc::modeler {

// An import that may crash the process it runs in.
using CrownImport = BackgroundLayer (*)(const std::filesystem::path& path);

// The largest result a child may send (about 80 million points).
inline constexpr std::size_t kMaxImportResultBytes = std::size_t{1} << 30;

// Runs import(path) in a forked child and returns the layer it read, bit for
// bit. The child's ModelerError comes back as the same ModelerError, its
// running out of memory as std::bad_alloc. A child that dies by a signal or
// exits without a result is a ModelerError naming the file: "could not be
// read: the importer crashed (...)"; a malformed result, or one larger than
// kMaxImportResultBytes, a ModelerError naming the file too.
BackgroundLayer importIsolated(const std::filesystem::path& path, CrownImport import);

}  // namespace gc::modeler
