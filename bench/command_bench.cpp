// The command as the user runs it: one `grovecraft` process per iteration,
// fresh, page faults, start-up and all. "command build" times the build as
// `grow -v` reports it ("built in"), which modeller_bench's warm builds and
// growth_bench's module builds are set beside; "command run" times the whole
// process to its exit. "peak MiB" is the largest resident size of one run.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"

extern char** environ;

namespace gc::bench {
namespace {

struct Run {
  double seconds = 0;  // from start to exit
  double builtIn = 0;  // as -v reports it; 0 without
  double peakMiB = 0;
};

// Runs the command with arguments, its standard error read through a pipe.
Run runCommand(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(GC_COMMAND_PATH)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe[2];
  if (::pipe(pipe) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + std::string(argv[0]));
  std::string messages;
  char chunk[4096];
  for (ssize_t got; (got = ::read(pipe[0], chunk, sizeof chunk)) > 0;)
    messages.append(chunk, static_cast<std::size_t>(got));
  ::close(pipe[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the command failed: " + messages);
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  static const std::regex builtIn("built in ([0-9.]+) s");
  if (std::smatch found; std::regex_search(messages, found, builtIn)) run.builtIn = std::stod(found[1]);
  return run;
}

std::string scratchFile(const char* extension) {
  return (std::filesystem::temp_directory_path() / (std::string("gc-command-bench.") + extension)).string();
}

// `grow` of the round crown at that size, Polygonal with twigs, into output.
std::vector<std::string> growArguments(Size size, const std::string& output) {
  std::vector<std::string> arguments = {
      "grow",           sampleCrown("round.obj").string(), "-v", "-o", output, "--set", "renderType=Polygonal", "--set",
      "twigType=Random"};
  if (size == Size::Largest) {
    for (const char* set : {"branches=2000", "segments=25", "subSegments=4"})
      arguments.insert(arguments.end(), {"--set", set});
  }
  return arguments;
}

enum class Timed { kBuild, kWholeRun };

void command(benchmark::State& state, std::vector<std::string> arguments, Timed timed) {
  double peak = 0;
  for (auto _ : state) {
    const Run run = runCommand(arguments);
    state.SetIterationTime(timed == Timed::kBuild ? run.builtIn : run.seconds);
    peak = std::max(peak, run.peakMiB);
  }
  state.counters["peak MiB"] = peak;
}

void registerAll() {
  for (Size size : {Size::Defaults, Size::Largest}) {
    const std::string at = std::string("polygonal+twigs/") + sizeName(size);
    benchmark::RegisterBenchmark(("command build " + at).c_str(), command, growArguments(size, scratchFile("glb")),
                                 Timed::kBuild)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const char* format : {"glb", "lwo", "obj"}) {
      benchmark::RegisterBenchmark(("command run to " + std::string(format) + " " + at).c_str(), command,
                                   growArguments(size, scratchFile(format)), Timed::kWholeRun)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark(
      "command run grow at the defaults", command,
      std::vector<std::string>{"grow", sampleCrown("round.obj").string(), "-o", scratchFile("glb")}, Timed::kWholeRun)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("command run --version", command, std::vector<std::string>{"--version"},
                               Timed::kWholeRun)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace gc::bench

int main(int argc, char** argv) {
  const int status = gc::bench::runBenchmarks(argc, argv, gc::bench::registerAll);
  for (const char* file : {"glb", "lwo", "obj", "mtl"}) std::filesystem::remove(gc::bench::scratchFile(file));
  return status;
}
