// The command as the user runs it: one `grovecraft` process per iteration,
// fresh, page faults, start-up and all. "command build" times the build as
// `grow -v` reports it ("built in"), which modeller_bench's warm builds and
// growth_bench's module builds are set beside; "command run" times the whole
// process to its exit. "peak MiB" is the largest resident size of one run.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "cli/command_process.h"

namespace gc::bench {
namespace {

struct Run {
  double seconds = 0;  // from start to exit
  double builtIn = 0;  // as -v reports it; 0 without
  double peakMiB = 0;
};

// Runs the command with arguments, its standard error kept.
Run runCommand(const std::vector<std::string>& arguments) {
  const auto start = std::chrono::steady_clock::now();
  cli::testing::CommandProcess command(GC_COMMAND_PATH, arguments, "/dev/null");
  if (!command.started()) throw std::runtime_error("cannot start " GC_COMMAND_PATH);
  const int status = command.wait();
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the command failed: " + command.error());
  run.peakMiB = static_cast<double>(command.peakResidentKilobytes()) / 1024.0;
  static const std::regex builtIn("built in ([0-9.]+) s");
  if (std::smatch found; std::regex_search(command.error(), found, builtIn)) run.builtIn = std::stod(found[1]);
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
