#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace gc::modeler {

// How a file named as output is written, decided by what is at its path.
enum class OutputKind {
  kReplace,  // a new name, or a regular file of one link: a temporary renamed over it
  kInPlace,  // a regular file of several hard links: its contents rewritten, the links kept
  kStream,   // a character device or a FIFO: the bytes written into it, nothing renamed
  kDescriptor,  // an open descriptor of this process (/dev/stdout, /dev/fd/N): written where it stands
};

// The owner and mode of a file that is replaced, given to its successor.
struct KeptAttributes {
  mode_t mode;
  uid_t owner;
  gid_t group;
};

struct OutputTarget {
  OutputKind kind = OutputKind::kReplace;
  // Where the bytes go: for kReplace and kInPlace the name behind any
  // symbolic links of the path (so that a link stays a link); for kStream
  // the path as named (a link such as /dev/stdout is opened, not read).
  std::filesystem::path file;
  std::optional<KeptAttributes> kept;  // kReplace over an existing file
  int descriptor = -1;                 // kDescriptor
};

// What writing to path means. A path that is, or links to, one of this
// process's descriptors (/dev/stdout, /dev/fd/1, /proc/self/fd/1) means that
// descriptor, as in a shell's redirection: its file is neither replaced nor
// reopened, so `-o /dev/stdout >> log` appends. Folders, block devices and
// sockets are refused: FileError naming the path.
OutputTarget findOutputTarget(const std::filesystem::path& path);

// Writing to this process's descriptor, as name says in messages; one that
// is closed or open only for reading is refused: FileError naming it.
OutputTarget descriptorTarget(const std::filesystem::path& name, int descriptor);

}  // namespace gc::modeler
