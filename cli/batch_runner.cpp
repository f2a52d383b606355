#include "cli/batch_runner.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/batch_seeds.h"
#include "cli/parameter_value.h"
#include "modeler/child_process.h"
#include "modeler/crown_reader.h"
#include "modeler/modeler_error.h"

namespace gc::cli {

namespace {

using modeler::ChildExit;
using modeler::ChildProcess;
using modeler::ModelerError;

// The options of the tree of one seed.
GrowOptions treeOptions(const GrowOptions& pattern, std::int32_t seed) {
  GrowOptions tree = pattern;
  tree.output = nameForSeed(pattern.output, seed);
  tree.pathsFile = nameForSeed(pattern.pathsFile, seed);
  tree.thumbnail = nameForSeed(pattern.thumbnail, seed);
  tree.seed = seed;
  return tree;
}

// Refuses file names that several trees would share.
void checkNames(const GrowOptions& pattern) {
  const struct {
    const char* option;
    const std::string& name;
  } files[] = {{"-o", pattern.output}, {"--paths", pattern.pathsFile}, {"--thumbnail", pattern.thumbnail}};
  for (const auto& file : files) {
    if (!file.name.empty() && !hasSeedPattern(file.name)) {
      throw ModelerError(std::string(file.option) + " " + file.name + ": several seeds need {seed} in the name, " +
                         "as in forest/tree-{seed}.glb");
    }
  }
  if (!pattern.addPreset.empty()) throw ModelerError("a preset is added from one tree, not from several seeds");
}

// What a worker can be told once, before any starts: the names, the format,
// the parameters and the crowns.
void checkBatch(const GrowOptions& pattern) {
  checkNames(pattern);
  outputFormat(pattern.output, pattern.format);
  if (!pattern.paramsFile.empty()) readParameterFile(pattern.paramsFile);
  for (const std::string& assignment : pattern.sets) parseParameterAssignment(assignment);
  for (const std::string& crown : pattern.crowns) modeler::readCrown(crown);
}

// One worker process growing the tree of one seed; its messages come back
// through its pipe.
struct Worker {
  std::int32_t seed = 0;
  ChildProcess child;
  std::string messages;
};

// Forks a worker for the seed. The child grows the tree, sends its messages
// and leaves with the grow's status, never returning here. Null with the
// reason in problem when no worker could be started.
std::optional<Worker> startWorker(const GrowOptions& pattern, std::int32_t seed, const GCModuleDescriptor* builtIn,
                                  std::string& problem) {
  try {
    return Worker{seed, ChildProcess::start([&pattern, seed, builtIn](int fd) {
                    int status = kExitBuildFailed;
                    std::ostringstream messages;
                    try {
                      GrowOptions tree = treeOptions(pattern, seed);
                      tree.drawProgress = false;
                      status = runGrow(tree, builtIn, messages);
                    } catch (const std::exception& e) {
                      messages << "grovecraft: " << e.what() << '\n';
                    } catch (...) {
                      messages << "grovecraft: the worker failed\n";
                    }
                    // When the batch has gone, nobody is left to tell.
                    modeler::writeAll(fd, messages.str());
                    return status;
                  }),
                  {}};
  } catch (const ModelerError& e) {
    problem = std::string("grovecraft: cannot start a worker (") + e.what() + ")\n";
    return std::nullopt;
  }
}

// Every line of a worker's messages, marked with its seed.
std::string markedMessages(std::int32_t seed, const std::string& messages) {
  const std::string mark = "grovecraft: seed " + std::to_string(seed) + ": ";
  std::string out;
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);) {
    std::string_view text = line;
    if (text.starts_with("grovecraft: ")) text.remove_prefix(12);
    out += mark;
    out += text;
    out += '\n';
  }
  return out;
}

// The grow status of a finished worker; a worker ended by a signal failed.
int workerStatus(Worker& worker, std::string& messages) {
  const ChildExit exit = worker.child.wait();
  switch (exit.kind) {
    case ChildExit::Kind::kExited:
      return exit.code;
    case ChildExit::Kind::kSignalled:
      messages += "grovecraft: the build crashed (" + std::string(::strsignal(exit.code)) + ")\n";
      break;
    case ChildExit::Kind::kLost:
      messages += "grovecraft: the worker was lost (" + std::string(std::strerror(exit.code)) + ")\n";
      break;
  }
  return kExitBuildFailed;
}

class BatchRun {
 public:
  BatchRun(const BatchOptions& options, std::vector<std::int32_t> seeds, const GCModuleDescriptor* builtIn,
           std::ostream& err)
      : options_(options), seeds_(std::move(seeds)), builtIn_(builtIn), err_(err),
        drawCount_(options.tree.drawProgress && options.tree.verbosity != Verbosity::kQuiet) {}

  int run() {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Worker> running;
    std::size_t next = 0;
    const std::size_t jobs = static_cast<std::size_t>(std::max(options_.jobs, 1));
    while (next < seeds_.size() || !running.empty()) {
      while (running.size() < jobs && next < seeds_.size()) {
        const std::int32_t seed = seeds_[next++];
        std::string problem;
        if (std::optional<Worker> worker = startWorker(options_.tree, seed, builtIn_, problem)) {
          running.push_back(std::move(*worker));
        } else {
          report(seed, kExitBuildFailed, problem);
        }
      }
      if (!running.empty()) waitForMessages(running);
    }
    clearCount();
    return summary(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

 private:
  // Reads what the workers have sent; a worker whose pipe closes is done.
  void waitForMessages(std::vector<Worker>& running) {
    std::vector<pollfd> fds;
    for (const Worker& worker : running) fds.push_back({worker.child.output(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) return;
      throw ModelerError(std::string("cannot wait for the workers: ") + std::strerror(errno));
    }
    for (std::size_t i = fds.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      Worker& worker = running[i];
      if (!modeler::readAvailable(worker.child.output(), worker.messages)) {
        worker.child.closeOutput();
        finish(worker);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }

  void finish(Worker& worker) {
    const int status = workerStatus(worker, worker.messages);
    report(worker.seed, status, worker.messages);
  }

  void report(std::int32_t seed, int status, const std::string& messages) {
    if (status != kExitOk) failed_.push_back({seed, status});
    clearCount();
    err_ << markedMessages(seed, messages);
    ++done_;
    drawCount();
  }

  void drawCount() {
    if (!drawCount_) return;
    err_ << "\rgrovecraft: " << done_ << " of " << seeds_.size() << " trees" << std::flush;
  }

  void clearCount() {
    if (drawCount_) err_ << "\r\033[K" << std::flush;
  }

  int summary(double seconds) {
    const bool quiet = options_.tree.verbosity == Verbosity::kQuiet;
    if (failed_.empty()) {
      if (!quiet) {
        err_ << "grovecraft: " << seeds_.size() << " trees grown";
        if (options_.tree.verbosity == Verbosity::kVerbose) {
          err_ << " in " << std::fixed << std::setprecision(2) << seconds << " s";
        }
        err_ << '\n';
      }
      return kExitOk;
    }
    bool allBadInput = failed_.size() == seeds_.size();
    std::string seeds;
    for (std::size_t i = 0; i < failed_.size(); ++i) {
      allBadInput = allBadInput && failed_[i].status == kExitBadInput;
      if (i < 20) seeds += (i ? ", " : "") + std::to_string(failed_[i].seed);
    }
    if (failed_.size() > 20) seeds += ", ...";
    err_ << "grovecraft: " << failed_.size() << " of " << seeds_.size() << " trees failed (seed"
         << (failed_.size() == 1 ? " " : "s ") << seeds << ")\n";
    return allBadInput ? kExitBadInput : kExitBuildFailed;
  }

  struct Failure {
    std::int32_t seed;
    int status;
  };

  const BatchOptions& options_;
  const std::vector<std::int32_t> seeds_;
  const GCModuleDescriptor* builtIn_;
  std::ostream& err_;
  const bool drawCount_;
  std::size_t done_ = 0;
  std::vector<Failure> failed_;
};

}  // namespace

bool namesTreeBySeed(const GrowOptions& tree) {
  return hasSeedPattern(tree.output) || hasSeedPattern(tree.pathsFile) || hasSeedPattern(tree.thumbnail);
}

int runBatch(const BatchOptions& options, const GCModuleDescriptor* builtIn, std::ostream& err) {
  std::vector<std::int32_t> seeds;
  try {
    seeds = parseSeedList(options.seeds);
    if (seeds.size() == 1) return runGrow(treeOptions(options.tree, seeds[0]), builtIn, err);
    checkBatch(options.tree);
  } catch (const ModelerError& e) {
    err << "grovecraft: " << e.what() << '\n';
    return kExitBadInput;
  }
  err.flush();
  try {
    return BatchRun(options, std::move(seeds), builtIn, err).run();
  } catch (const ModelerError& e) {
    err << "grovecraft: " << e.what() << '\n';
    return kExitBuildFailed;
  }
}

}  // namespace gc::cli
