/*
 * Runs an importer in a child process and collects its outcome over a file descriptor. The child
 * encodes a layer or an error with the import_stream functions and writes it out; the parent
 * gathers the bytes until the output ends, the deadline passes or the size limit is exceeded, then
 * closes the output, waits for the child and decodes the bytes only after an exit status of 0. The
 * default time limit is one atomic value shared by the whole process.
 */
#include "modeler/isolated_import.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <atomic>
#include <exception>
#include <new>
#include <sstream>
#include <string>

#include "modeler/child_process.h"
#include "modeler/import_stream.h"
#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

std::atomic<std::chrono::milliseconds::rep> processImportTimeout{kDefaultImportTimeout.count()};

// The child must not run the parent's interrupt cleanup (the temporaries are
// the parent's) and leaves no core file when the importer crashes.
void prepareChild() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    // A signal the parent ignores, as under nohup, stays ignored in the child; the others go back
    // to their default action.
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) ::signal(signal, SIG_DFL);
  }
  const struct rlimit noCore {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
}

// The child's work: the import's result, or its error, encoded for the parent.
int runChild(int fd, const std::filesystem::path& path, CrownImport import) {
  prepareChild();
  std::string result;
  try {
    result = encodeImportedLayer(import(path));
  } catch (const ModelerError& e) {
    result = encodeImportError(e.what());
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base, so that the parent gets std::bad_alloc again and
    // not a message.
    result = encodeImportOutOfMemory();
  } catch (const std::exception& e) {
    result = encodeImportError(path.string() + ": could not be read: " + e.what());
  }
  return writeAll(fd, result) ? 0 : kChildFailedStatus;
}

ChildProcess startImporter(const std::filesystem::path& path, CrownImport import) {
  try {
    return ChildProcess::start([&path, import](int fd) { return runChild(fd, path, import); });
  } catch (const ModelerError& e) {
    throw ModelerError(path.string() + ": could not be read: the importer could not be started (" + e.what() + ")");
  }
}

std::string secondsText(std::chrono::milliseconds time) {
  std::ostringstream text;
  text << static_cast<double>(time.count()) / 1000.0 << " s";
  return text.str();
}

}  // namespace

std::chrono::milliseconds importTimeout() { return std::chrono::milliseconds(processImportTimeout.load()); }

void setImportTimeout(std::chrono::milliseconds timeout) { processImportTimeout.store(timeout.count()); }

BackgroundLayer importIsolated(const std::filesystem::path& path, CrownImport import,
                               std::chrono::milliseconds timeout) {
  const std::string name = path.string();
  // Taken before the child starts, so starting it counts towards the limit.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  ChildProcess child = startImporter(path, import);
  std::string bytes;
  bool withinLimit = true;
  bool inTime = true;
  // The size is tested before waiting again, so bytes can pass the limit by no more than the last
  // read; inTime turns false only when the wait itself gives up.
  while (withinLimit && (inTime = child.waitForOutput(deadline)) && readAvailable(child.output(), bytes)) {
    withinLimit = bytes.size() <= kMaxImportResultBytes;
  }
  child.closeOutput();
  // Killed before wait, which would otherwise last as long as a stuck child.
  if (!withinLimit || !inTime) child.kill();
  const ChildExit exit = child.wait();
  // Tested before the exit kind: a child killed above ends by a signal and would be reported as a
  // crash.
  if (!inTime) {
    throw ModelerError(name + ": could not be read: the importer did not finish within " + secondsText(timeout) +
                       " (see --import-timeout)");
  }
  if (!withinLimit) {
    throw ModelerError(name + ": could not be read: the importer's result is larger than " +
                       std::to_string(kMaxImportResultBytes >> 20) + " MiB");
  }
  switch (exit.kind) {
    case ChildExit::Kind::kLost:
      throw ModelerError(name + ": could not be read: the importer was lost");
    case ChildExit::Kind::kSignalled:
      throw ModelerError(name + ": could not be read: the importer crashed (" + ::strsignal(exit.code) + ")");
    case ChildExit::Kind::kExited:
      if (exit.code != 0) {
        throw ModelerError(name + ": could not be read: the importer crashed (exit status " +
                           std::to_string(exit.code) + ")");
      }
      break;
  }
  return decodeImport(bytes, name);
}

}  // namespace gc::modeler
