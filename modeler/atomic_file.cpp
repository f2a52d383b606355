#include "modeler/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "modeler/temporary_files.h"

namespace gc::modeler {

namespace {

// A name no other writer picks: the process, a counter and a random tag.
std::filesystem::path temporaryName(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  static std::random_device device;
  const std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + "-" + std::to_string(device());
  return target.parent_path() / name;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
  if (target_.filename().empty()) fail("is not a file name", EISDIR);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = temporaryName(target_);
    // Registered before it exists, so that an interrupt never leaves it behind.
    cleanupSlot_ = registerTemporaryFile(temporary_.c_str());
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      const int error = errno;
      forgetTemporaryFile(cleanupSlot_);
      cleanupSlot_ = -1;
      temporary_.clear();  // not ours to remove
      if (error != EEXIST) fail("cannot be written", error);
    }
  }
  if (fd_ < 0) fail("cannot be written", EEXIST);
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::write(std::string_view bytes) {
  if (fd_ < 0) throw ModelerError(target_.string() + ": already closed");
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("cannot be written", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void AtomicFile::writeAt(std::size_t offset, std::string_view bytes) {
  if (fd_ < 0) throw ModelerError(target_.string() + ": already closed");
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("cannot be written", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::size_t>(written);
  }
}

void AtomicFile::commit() {
  if (fd_ < 0) throw ModelerError(target_.string() + ": already closed");
  if (::fsync(fd_) != 0) fail("cannot be written", errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot be written", errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot be written", errno);
  forgetTemporaryFile(cleanupSlot_);
  cleanupSlot_ = -1;
  temporary_.clear();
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
