#pragma once

#include <filesystem>
#include <string_view>

#include "modeler/modeler_error.h"
#include "modeler/output_target.h"

namespace gc::modeler {

// A file that could not be written; the message names it.
struct FileError : ModelerError {
  using ModelerError::ModelerError;
};

// Standard output as the target of an AtomicFile.
struct StandardOutput {};
inline constexpr StandardOutput kStandardOutput{};

// AtomicFile: a file that appears at its path whole or not at all.
//
// The contents go to a temporary file; commit() hands them to the target as
// what is at its path calls for (output_target.h). A new name, or a regular
// file of one link, gets the temporary, made in the target's folder, flushed
// to disk and renamed over it; a replaced file's mode and owner pass to the
// new one, and a symbolic link stays a link to the file it names. A file of
// several hard links has its contents rewritten in place, so that every link
// sees the new tree; a character device, a FIFO, standard output or another
// open descriptor gets the bytes written into it. All but the renamed file
// first collect the whole contents in an unnamed temporary (the writers patch
// lengths into bytes written earlier), so a failure before commit sends
// nothing. A file destroyed without commit
// (an error, an exception) removes its temporary and leaves the target as it
// was. A named temporary is registered for removal on an interrupt while it
// exists (temporary_files.h). Failures throw FileError naming the target
// path.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  explicit AtomicFile(StandardOutput);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  void write(std::string_view bytes);
  // Overwrites bytes already written, from offset on.
  void writeAt(std::size_t offset, std::string_view bytes);
  void commit();

  // The path as named, or "standard output".
  const std::filesystem::path& target() const { return target_; }

 private:
  // Creates the temporary in folder; an unnamed one is unlinked at once.
  void openTemporary(const std::filesystem::path& folder, bool unnamed);
  // Hands the collected contents to the target's file (or standard output).
  void copyOut();
  [[noreturn]] void fail(const char* what, int error);
  void discard();

  std::filesystem::path target_;
  OutputTarget output_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  int cleanupSlot_ = -1;
};

// Writes bytes to path atomically (see AtomicFile).
void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace gc::modeler
