#pragma once

#include <filesystem>
#include <string_view>

#include "modeler/modeler_error.h"

namespace gc::modeler {

// A file that could not be written; the message names it.
struct FileError : ModelerError {
  using ModelerError::ModelerError;
};

// AtomicFile: a file that appears at its path whole or not at all.
//
// The contents go to a temporary file in the target's folder; commit() flushes
// it to disk and renames it over the target. A file destroyed without commit
// (an error, an exception) removes its temporary and leaves the target as it
// was. The temporary is registered for removal on an interrupt while it
// exists (temporary_files.h). Failures throw FileError naming the target
// path.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  void write(std::string_view bytes);
  // Overwrites bytes already written, from offset on.
  void writeAt(std::size_t offset, std::string_view bytes);
  void commit();

  const std::filesystem::path& target() const { return target_; }

 private:
  [[noreturn]] void fail(const char* what, int error);
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  int cleanupSlot_ = -1;
};

// Writes bytes to path atomically (see AtomicFile).
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace gc::modeler
