#include "cli/batch_runner.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <exception>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/batch_seeds.h"
#include "cli/memory_limit.h"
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
// Warnings are told here, once, rather than by every worker.
void checkBatch(const GrowOptions& pattern, std::ostream& err) {
  std::ostream* warnings = pattern.warn && pattern.verbosity != Verbosity::kQuiet ? &err : nullptr;
  checkNames(pattern);
  outputFormat(pattern.output, pattern.format);
  if (!pattern.paramsFile.empty()) readParameterFile(pattern.paramsFile, nullptr, warnings);
  for (const std::string& assignment : pattern.sets) parseParameterAssignment(assignment, warnings);
  for (const std::string& crown : pattern.crowns) {
    const modeler::BackgroundLayer layer = modeler::readCrown(crown);
    if (!warnings) continue;
    for (const std::string& warning : upAxisWarnings(layer, pattern.up)) {
      *warnings << "grovecraft: warning: " << warning << '\n';
    }
  }
}

// The signal that stopped the batch, 0 while none has.
volatile std::sig_atomic_t stopSignal = 0;

void onStop(int signal) { stopSignal = signal; }

// While a batch runs, SIGINT, SIGTERM and SIGHUP only mark it as stopped,
// and arrive only while it waits for its workers (waitMask), so that the
// batch can end them and tell what it wrote. Signals the process ignores
// stay ignored.
class StopSignals {
 public:
  static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

  StopSignals() {
    stopSignal = 0;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &savedMask_);
    block();
    waitMask_ = savedMask_;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      sigdelset(&waitMask_, kSignals[i]);
      ::sigaction(kSignals[i], nullptr, &savedActions_[i]);
      if (savedActions_[i].sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = &onStop;
      sigemptyset(&action.sa_mask);
      ::sigaction(kSignals[i], &action, nullptr);
    }
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() { restore(); }

  // Gives the signals back the handling they had before the batch; a worker,
  // forked with the batch's, does this first.
  void restore() const {
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &savedActions_[i], nullptr);
    ::pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
  }

  // Blocks the signals (they stay pending).
  void block() const {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : kSignals) sigaddset(&blocked, signal);
    ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  }

  const sigset_t& waitMask() const { return waitMask_; }

 private:
  sigset_t savedMask_;
  sigset_t waitMask_;
  std::array<struct sigaction, kSignals.size()> savedActions_{};
};

// What each worker is given besides its seed.
struct WorkerSetting {
  const GrowOptions& pattern;
  const GCModuleDescriptor* builtIn;
  const StopSignals& signals;
  std::uint64_t memoryLimit;  // 0: the batch's own
};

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
std::optional<Worker> startWorker(const WorkerSetting& setting, std::int32_t seed, std::string& problem) {
  try {
    return Worker{seed, ChildProcess::start(
                            [&setting, seed](int fd) {
                              setting.signals.restore();
                              int status = kExitBuildFailed;
                              std::ostringstream messages;
                              try {
                                if (setting.memoryLimit > 0) limitAddressSpace(setting.memoryLimit);
                                GrowOptions tree = treeOptions(setting.pattern, seed);
                                tree.drawProgress = false;
                                tree.warn = false;
                                status = runGrow(tree, setting.builtIn, messages);
                              } catch (const std::exception& e) {
                                messages << "grovecraft: " << e.what() << '\n';
                              } catch (...) {
                                messages << "grovecraft: the worker failed\n";
                              }
                              // The tree is written or not: a stop from now on would
                              // only hide which.
                              setting.signals.block();
                              // When the batch has gone, nobody is left to tell.
                              modeler::writeAll(fd, messages.str());
                              return status;
                            },
                            SIGTERM),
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

// The grow status of a finished worker; a worker ended by a signal failed,
// stopped when by the one that stopped the batch.
int workerStatus(Worker& worker, std::string& messages) {
  const ChildExit exit = worker.child.wait();
  switch (exit.kind) {
    case ChildExit::Kind::kExited:
      return exit.code;
    case ChildExit::Kind::kSignalled:
      messages += exit.code == stopSignal ? std::string("grovecraft: stopped\n")
                                          : "grovecraft: the build crashed (" + std::string(::strsignal(exit.code)) + ")\n";
      break;
    case ChildExit::Kind::kLost:
      messages += "grovecraft: the worker was lost (" + std::string(std::strerror(exit.code)) + ")\n";
      break;
  }
  return kExitBuildFailed;
}

// The first 20 seeds, then "...".
std::string seedList(const std::vector<std::int32_t>& seeds) {
  std::string list;
  for (std::size_t i = 0; i < seeds.size() && i < 20; ++i) list += (i ? ", " : "") + std::to_string(seeds[i]);
  if (seeds.size() > 20) list += ", ...";
  return list;
}

class BatchRun {
 public:
  BatchRun(const BatchOptions& options, std::vector<std::int32_t> seeds, const GCModuleDescriptor* builtIn,
           std::ostream& err)
      : options_(options), seeds_(std::move(seeds)), builtIn_(builtIn), err_(err),
        drawCount_(options.tree.drawProgress && options.tree.verbosity != Verbosity::kQuiet) {}

  int run() {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t jobs = std::min(static_cast<std::size_t>(std::max(options_.jobs, 1)), seeds_.size());
    const StopSignals signals;
    const WorkerSetting setting{options_.tree, builtIn_, signals, options_.memoryBudget / jobs};
    std::vector<Worker> running;
    std::size_t next = 0;
    int forwarded = 0;
    while ((next < seeds_.size() && stopSignal == 0) || !running.empty()) {
      while (running.size() < jobs && next < seeds_.size() && stopSignal == 0) {
        const std::int32_t seed = seeds_[next++];
        std::string problem;
        if (std::optional<Worker> worker = startWorker(setting, seed, problem)) {
          running.push_back(std::move(*worker));
        } else {
          report(seed, kExitBuildFailed, problem);
        }
      }
      if (stopSignal != 0 && forwarded == 0) {
        forwarded = stopSignal;
        for (const Worker& worker : running) worker.child.kill(forwarded);
      }
      if (!running.empty()) waitForMessages(running, signals.waitMask());
    }
    clearCount();
    if (forwarded != 0) return stopped(forwarded);
    return summary(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

 private:
  // Reads what the workers have sent; a worker whose pipe closes is done.
  // Returns early when a stop signal arrives.
  void waitForMessages(std::vector<Worker>& running, const sigset_t& waitMask) {
    std::vector<pollfd> fds;
    for (const Worker& worker : running) fds.push_back({worker.child.output(), POLLIN, 0});
    if (::ppoll(fds.data(), fds.size(), nullptr, &waitMask) < 0) {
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
    if (status == kExitOk) written_.push_back(seed);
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

  // After a stop: which trees were written, whatever the verbosity.
  int stopped(int signal) {
    std::sort(written_.begin(), written_.end());
    err_ << "grovecraft: stopped by SIG" << ::sigabbrev_np(signal) << ": " << written_.size() << " of " << seeds_.size()
         << " trees written";
    if (!written_.empty()) err_ << " (seed" << (written_.size() == 1 ? " " : "s ") << seedList(written_) << ")";
    err_ << '\n';
    return 128 + signal;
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
    std::vector<std::int32_t> seeds;
    for (const Failure& failure : failed_) {
      allBadInput = allBadInput && failure.status == kExitBadInput;
      seeds.push_back(failure.seed);
    }
    err_ << "grovecraft: " << failed_.size() << " of " << seeds_.size() << " trees failed (seed"
         << (failed_.size() == 1 ? " " : "s ") << seedList(seeds) << ")\n";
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
  std::vector<std::int32_t> written_;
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
    checkBatch(options.tree, err);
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
