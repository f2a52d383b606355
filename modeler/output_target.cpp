#include "modeler/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "modeler/atomic_file.h"

namespace gc::modeler {

namespace {

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& why) {
  throw FileError(path.string() + ": " + why);
}

// The name the last component of path stands for, following symbolic links
// (also one that points to nothing yet, whose target is then created).
std::filesystem::path behindLinks(std::filesystem::path path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char link[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    if (length < 0) return path;
    const std::filesystem::path to(std::string(link, static_cast<std::size_t>(length)));
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  refuse(path, std::string("cannot be written (") + std::strerror(ELOOP) + ")");
}

// N of /dev/fd/N, /proc/self/fd/N or /proc/thread-self/fd/N.
std::optional<int> descriptorNamed(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.lexically_normal().parent_path();
  if (folder != "/dev/fd" && folder != "/proc/self/fd" && folder != "/proc/thread-self/fd") return std::nullopt;
  const std::string name = path.filename().string();
  int descriptor = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), descriptor);
  if (error != std::errc() || end != name.data() + name.size() || name.empty()) return std::nullopt;
  return descriptor;
}

// The descriptor path names or links to, if any.
std::optional<int> descriptorBehind(std::filesystem::path path) {
  for (int hop = 0; hop < 40; ++hop) {
    if (const std::optional<int> descriptor = descriptorNamed(path)) return descriptor;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
    char link[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    if (length < 0) return std::nullopt;
    const std::filesystem::path to(std::string(link, static_cast<std::size_t>(length)));
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return std::nullopt;
}

}  // namespace

OutputTarget findOutputTarget(const std::filesystem::path& path) {
  if (path.filename().empty()) refuse(path, std::string("is not a file name (") + std::strerror(EISDIR) + ")");
  if (const std::optional<int> descriptor = descriptorBehind(path)) {
    if (::fcntl(*descriptor, F_GETFL) < 0) refuse(path, std::string("cannot be written (") + std::strerror(errno) + ")");
    OutputTarget target{OutputKind::kDescriptor, path, std::nullopt};
    target.descriptor = *descriptor;
    return target;
  }
  struct stat status {};
  // Nothing there (or no way to look): a new file, whose folder and
  // temporary tell what is wrong, if anything.
  if (::stat(path.c_str(), &status) != 0) return {OutputKind::kReplace, behindLinks(path), std::nullopt};
  if (S_ISDIR(status.st_mode)) refuse(path, "is a folder, not a file");
  if (S_ISBLK(status.st_mode)) refuse(path, "is a block device; not written (name a file, a character device or a FIFO)");
  if (S_ISSOCK(status.st_mode)) refuse(path, "is a socket; not written (name a file, a character device or a FIFO)");
  if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) return {OutputKind::kStream, path, std::nullopt};
  if (!S_ISREG(status.st_mode)) refuse(path, "is not a regular file; not written");

  // A link whose text does not name the file it opens (one of /proc's) is
  // written through, as a file of several links is.
  const std::filesystem::path file = behindLinks(path);
  struct stat behind {};
  const bool named = ::lstat(file.c_str(), &behind) == 0 && behind.st_dev == status.st_dev &&
                     behind.st_ino == status.st_ino;
  if (!named) return {OutputKind::kInPlace, path, std::nullopt};
  if (status.st_nlink > 1) return {OutputKind::kInPlace, file, std::nullopt};
  return {OutputKind::kReplace, file, KeptAttributes{status.st_mode & 07777, status.st_uid, status.st_gid}};
}

}  // namespace gc::modeler
