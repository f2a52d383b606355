#include "modeler/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "modeler/temporary_files.h"

namespace gc::modeler {

namespace {

// A name no other writer picks: the process, a counter and a random tag.
std::filesystem::path temporaryName(const std::filesystem::path& folder, const std::string& name) {
  static std::atomic<unsigned> counter{0};
  static std::random_device device;
  return folder / ("." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                   std::to_string(device()));
}

// Where the contents of a device or of standard output wait for commit.
std::filesystem::path spoolFolder() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : folder;
}

// Writes all of bytes to fd, at offset when it is not null; 0 or the error.
int writeAll(int fd, const char* bytes, std::size_t size, off_t* offset) {
  while (size > 0) {
    const ssize_t written = offset ? ::pwrite(fd, bytes, size, *offset) : ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
    if (offset) *offset += written;
  }
  return 0;
}

// Copies the first size bytes of from into to (from its start when
// positional, else where it stands); 0 or the error.
int copyBytes(int from, off_t size, int to, bool positional) {
  std::vector<char> block(std::size_t{1} << 20);
  off_t written = 0;
  for (off_t read = 0; read < size;) {
    const ssize_t got = ::pread(from, block.data(), block.size(), read);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    read += got;
    if (const int error = writeAll(to, block.data(), static_cast<std::size_t>(got), positional ? &written : nullptr)) {
      return error;
    }
  }
  return 0;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
  output_ = findOutputTarget(target_);
  switch (output_.kind) {
    case OutputKind::kReplace:
      openTemporary(output_.file.parent_path(), false);
      break;
    case OutputKind::kInPlace:
      // Beside the file, on the disk it takes its room from; where its folder
      // is closed to this process, the file itself may still be open to it.
      try {
        openTemporary(output_.file.parent_path(), true);
      } catch (const FileError&) {
        openTemporary(spoolFolder(), true);
      }
      break;
    case OutputKind::kStream:
    case OutputKind::kDescriptor:
      openTemporary(spoolFolder(), true);
      break;
  }
}

AtomicFile::AtomicFile(StandardOutput)
    : target_("standard output"), output_(descriptorTarget(target_, STDOUT_FILENO)) {
  // Checked before the temporary, which would otherwise take a closed standard output's number.
  openTemporary(spoolFolder(), true);
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::openTemporary(const std::filesystem::path& folder, bool unnamed) {
  const std::string name =
      output_.kind == OutputKind::kDescriptor ? std::string("grovecraft-output") : output_.file.filename().string();
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = temporaryName(folder, name);
    // Registered before it exists, so that an interrupt never leaves it behind.
    cleanupSlot_ = registerTemporaryFile(temporary_.c_str());
    fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, unnamed ? 0600 : 0666);
    if (fd_ < 0) {
      const int error = errno;
      forgetTemporaryFile(cleanupSlot_);
      cleanupSlot_ = -1;
      temporary_.clear();  // not ours to remove
      if (error != EEXIST) fail("cannot be written", error);
    }
  }
  if (fd_ < 0) fail("cannot be written", EEXIST);
  if (unnamed) {
    ::unlink(temporary_.c_str());
    forgetTemporaryFile(cleanupSlot_);
    cleanupSlot_ = -1;
    temporary_.clear();
  }
}

void AtomicFile::write(std::string_view bytes) {
  if (fd_ < 0) throw ModelerError(target_.string() + ": already closed");
  if (const int error = writeAll(fd_, bytes.data(), bytes.size(), nullptr)) fail("cannot be written", error);
}

void AtomicFile::writeAt(std::size_t offset, std::string_view bytes) {
  if (fd_ < 0) throw ModelerError(target_.string() + ": already closed");
  off_t at = static_cast<off_t>(offset);
  if (const int error = writeAll(fd_, bytes.data(), bytes.size(), &at)) fail("cannot be written", error);
}

void AtomicFile::commit() {
  if (fd_ < 0) throw ModelerError(target_.string() + ": already closed");
  if (output_.kind != OutputKind::kReplace) {
    copyOut();
    discard();
    return;
  }
  if (const std::optional<KeptAttributes>& kept = output_.kept) {
    if (::fchown(fd_, kept->owner, kept->group) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), kept->group) != 0) {
      // Only root gives a file away, and only to a group it is in: the new
      // file then keeps this process's owner.
    }
    if (::fchmod(fd_, kept->mode) != 0) fail("cannot be written", errno);
  }
  if (::fsync(fd_) != 0) fail("cannot be written", errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot be written", errno);
  if (::rename(temporary_.c_str(), output_.file.c_str()) != 0) fail("cannot be written", errno);
  forgetTemporaryFile(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
}

void AtomicFile::copyOut() {
  struct stat status {};
  if (::fstat(fd_, &status) != 0) fail("cannot be written", errno);
  const off_t size = status.st_size;
  if (output_.kind == OutputKind::kDescriptor) {
    if (const int error = copyBytes(fd_, size, output_.descriptor, false)) fail("cannot be written", error);
    return;
  }
  // A FIFO's open waits for its reader, as a shell's redirection does.
  const int flags = output_.kind == OutputKind::kInPlace ? O_WRONLY | O_CLOEXEC : O_WRONLY | O_CLOEXEC | O_NOCTTY;
  const int to = ::open(output_.file.c_str(), flags);
  if (to < 0) fail("cannot be written", errno);
  int error = 0;
  if (output_.kind == OutputKind::kInPlace) {
    // The room first, so that a full disk fails before the old contents are touched.
    error = ::posix_fallocate(to, 0, size);
    if (error == EOPNOTSUPP || error == EINVAL) error = 0;
    if (!error) error = copyBytes(fd_, size, to, true);
    if (!error && ::ftruncate(to, size) != 0) error = errno;
    if (!error && ::fsync(to) != 0) error = errno;
  } else {
    error = copyBytes(fd_, size, to, false);
  }
  if (::close(to) != 0 && !error && errno != EINTR) error = errno;
  if (error) fail("cannot be written", error);
}

void AtomicFile::fail(const char* what, int error) {
  discard();
  throw FileError(target_.string() + ": " + what + " (" + std::strerror(error) + ")");
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    forgetTemporaryFile(cleanupSlot_);
    cleanupSlot_ = -1;
    temporary_.clear();
  }
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  AtomicFile file(path);
  file.write(bytes);
  file.commit();
}

}  // namespace gc::modeler
