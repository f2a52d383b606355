#include "modeler/isolated_import.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "modeler/import_stream.h"
#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

// The child's status when it could not hand over any result.
constexpr int kChildFailed = 70;

bool writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The child must not run the parent's interrupt cleanup (the temporaries are
// the parent's) and leaves no core file when the importer crashes.
void prepareChild() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) ::signal(signal, SIG_DFL);
  }
  const struct rlimit noCore {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
}

[[noreturn]] void runChild(int fd, const std::filesystem::path& path, CrownImport import) {
  try {
    prepareChild();
    std::string result;
    try {
      result = encodeImportedLayer(import(path));
    } catch (const ModelerError& e) {
      result = encodeImportError(e.what());
    } catch (const std::bad_alloc&) {
      result = encodeImportOutOfMemory();
    } catch (const std::exception& e) {
      result = encodeImportError(path.string() + ": could not be read: " + e.what());
    }
    ::_exit(writeAll(fd, result) ? 0 : kChildFailed);
  } catch (...) {
    ::_exit(kChildFailed);
  }
}

// Reads until the child closes its end; false once more than the limit came.
bool readAll(int fd, std::string& bytes) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxImportResultBytes) return false;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

int waitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

BackgroundLayer importIsolated(const std::filesystem::path& path, CrownImport import) {
  const std::string name = path.string();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw ModelerError(name + ": could not be read: no pipe for the importer (" + std::strerror(errno) + ")");
  }
  const pid_t child = ::fork();
  if (child < 0) {
    const int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    throw ModelerError(name + ": could not be read: the importer could not be started (" + std::strerror(error) +
                       ")");
  }
  if (child == 0) {
    ::close(fds[0]);
    runChild(fds[1], path, import);
  }
  ::close(fds[1]);
  std::string bytes;
  bool withinLimit = false;
  try {
    withinLimit = readAll(fds[0], bytes);
  } catch (...) {
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    waitFor(child);
    throw;
  }
  ::close(fds[0]);
  if (!withinLimit) ::kill(child, SIGKILL);
  const int status = waitFor(child);
  if (!withinLimit) {
    throw ModelerError(name + ": could not be read: the importer's result is larger than " +
                       std::to_string(kMaxImportResultBytes >> 20) + " MiB");
  }
  if (status == -1) throw ModelerError(name + ": could not be read: the importer was lost");
  if (WIFSIGNALED(status)) {
    throw ModelerError(name + ": could not be read: the importer crashed (" + ::strsignal(WTERMSIG(status)) + ")");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw ModelerError(name + ": could not be read: the importer crashed (exit status " +
                       std::to_string(WEXITSTATUS(status)) + ")");
  }
  return decodeImport(bytes, name);
}

}  // namespace gc::modeler
