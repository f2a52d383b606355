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

// The most symbolic links followed in a row, as the kernel's own limit.
constexpr int kMostLinks = 40;

// What a symbolic link at path points to; none when path is no link.
std::optional<std::filesystem::path> linkTarget(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
  char link[PATH_MAX];
  const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
  if (length < 0) return std::nullopt;
  const std::filesystem::path to(std::string(link, static_cast<std::size_t>(length)));
  return to.is_absolute() ? to : path.parent_path() / to;
}

// The name the last component of path stands for, following symbolic links
// (also one that points to nothing yet, whose target is then created).
std::filesystem::path behindLinks(std::filesystem::path path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::optional<std::filesystem::path> next = linkTarget(path);
    if (!next) return path;
    path = std::move(*next);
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
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    if (const std::optional<int> descriptor = descriptorNamed(path)) return descriptor;
    std::optional<std::filesystem::path> next = linkTarget(path);
    if (!next) return std::nullopt;
    path = std::move(*next);
  }
  return std::nullopt;
}

}  // namespace

OutputTarget descriptorTarget(const std::filesystem::path& name, int descriptor) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    refuse(name, std::string("cannot be written (") + std::strerror(flags < 0 ? errno : EBADF) + ")");
  }
  OutputTarget target{OutputKind::kDescriptor, name, std::nullopt};
  target.descriptor = descriptor;
  return target;
}

OutputTarget findOutputTarget(const std::filesystem::path& path) {
  if (path.filename().empty()) refuse(path, std::string("is not a file name (") + std::strerror(EISDIR) + ")");
  if (const std::optional<int> descriptor = descriptorBehind(path)) return descriptorTarget(path, *descriptor);
  struct stat status {};
  // Nothing there (or no way to look): a new file, whose folder and
  // temporary tell what is wrong, if anything.
  if (::stat(path.c_str(), &status) != 0) return {OutputKind::kReplace, behindLinks(path), std::nullopt};
  if (S_ISDIR(status.st_mode)) refuse(path, "is a folder, not a file");
  constexpr const char* kWritable = "; not written (name a file, a character device or a FIFO)";
  if (S_ISBLK(status.st_mode)) refuse(path, std::string("is a block device") + kWritable);
  if (S_ISSOCK(status.st_mode)) refuse(path, std::string("is a socket") + kWritable);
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
