#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

#include "modeler/background_layer.h"

namespace gc::modeler {

// An import that may crash the process it runs in.
using CrownImport = BackgroundLayer (*)(const std::filesystem::path& path);

// The largest result a child may send (about 80 million points).
inline constexpr std::size_t kMaxImportResultBytes = std::size_t{1} << 30;

// How long an import may take unless told otherwise: far beyond what any
// real crown needs, yet an end for an importer caught in a loop.
inline constexpr std::chrono::milliseconds kDefaultImportTimeout = std::chrono::minutes(5);

// The time limit of the imports of this process that are not given their
// own (kDefaultImportTimeout until set), as --import-timeout sets it.
std::chrono::milliseconds importTimeout();
void setImportTimeout(std::chrono::milliseconds timeout);

// Runs import(path) in a forked child and returns the layer it read, bit for
// bit. A child still at work after timeout is killed: a ModelerError naming
// the file and the time. The child dies with the calling thread. The child's ModelerError comes back as the same ModelerError, its
// running out of memory as std::bad_alloc. A child that dies by a signal or
// exits without a result is a ModelerError naming the file: "could not be
// read: the importer crashed (...)"; a malformed result, or one larger than
// kMaxImportResultBytes, a ModelerError naming the file too.
BackgroundLayer importIsolated(const std::filesystem::path& path, CrownImport import,
                               std::chrono::milliseconds timeout = importTimeout());

}  // namespace gc::modeler
