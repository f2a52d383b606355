// Growth and whole builds on the round sample crown, with the spatial index
// and with the reference walks: growth alone, the Skeleton build, the
// Polygonal build with twigs, and the level-2 rebuild that runs the output
// only; and at 8,000 branches, where the tips' spacing test weighs most,
// growth alone and the tip distribution alone.

#include <string>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "growth/search_mode.h"
#include "growth/tip_distribution.h"
#include "output/output_settings.h"
#include "output/output_step.h"

namespace gc::bench {
namespace {

const char* modeName(SearchMode mode) { return mode == SearchMode::Indexed ? "index" : "reference"; }

// A fresh capture of the crown and the case's settings.
ToolInstance prepare(Size size, LastGrowth& last) {
  ToolInstance instance = settingsFor(size);
  captureCrown(sampleCrown("round.obj"), instance, last);
  return instance;
}

void reportCounters(benchmark::State& state, const LastGrowth& last) {
  state.counters["records"] = static_cast<double>(last.branches.count);
  state.counters["nodes"] = static_cast<double>(pathNodeCount(last.branches));
}

void growthAlone(benchmark::State& state, Size size, SearchMode mode) {
  LastGrowth last;
  ToolInstance instance = prepare(size, last);
  RandomSource generator(1);
  for (auto _ : state) benchmark::DoNotOptimize(growInto(last, instance, generator, 0, mode));
  reportCounters(state, last);
}

// The counts of a build's output and the time per point written.
struct OutputCounts {
  std::int64_t points = 0;
  std::int64_t polygons = 0;
};

void reportOutput(benchmark::State& state, const OutputCounts& counts) {
  state.counters["points"] = static_cast<double>(counts.points);
  state.counters["polygons"] = static_cast<double>(counts.polygons);
  state.counters["s/point"] = benchmark::Counter(
      static_cast<double>(counts.points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Whole builds of instance as the build callback runs them: growth, then the output step.
void buildRepeatedly(benchmark::State& state, LastGrowth& last, ToolInstance& instance, SearchMode mode,
                     std::int32_t renderType) {
  instance.renderType = renderType;
  if (renderType != kRenderSkeleton) instance.twigType = kTwigRandom;
  RandomSource generator(1);
  OutputCounts counts;
  for (auto _ : state) {
    CountingMesh mesh;
    host::MeshEdit edit(mesh.op());
    benchmark::DoNotOptimize(growInto(last, instance, generator, 0, mode));
    benchmark::DoNotOptimize(runOutputStep(edit, last.branches, outputSettings(instance), generator));
    counts = {mesh.points, mesh.polygons};
  }
  reportCounters(state, last);
  reportOutput(state, counts);
}

void fullBuild(benchmark::State& state, Size size, SearchMode mode, std::int32_t renderType) {
  LastGrowth last;
  ToolInstance instance = prepare(size, last);
  buildRepeatedly(state, last, instance, mode, renderType);
}

// A level-2 edit: the grown paths stay, the output step runs again.
void outputOnly(benchmark::State& state, Size size, std::int32_t renderType) {
  LastGrowth last;
  ToolInstance instance = prepare(size, last);
  instance.renderType = renderType;
  if (renderType != kRenderSkeleton) instance.twigType = kTwigRandom;
  RandomSource generator(1);
  growInto(last, instance, generator);
  OutputCounts counts;
  for (auto _ : state) {
    CountingMesh mesh;
    host::MeshEdit edit(mesh.op());
    benchmark::DoNotOptimize(growInto(last, instance, generator, 2));
    benchmark::DoNotOptimize(runOutputStep(edit, last.branches, outputSettings(instance), generator));
    counts = {mesh.points, mesh.polygons};
  }
  reportCounters(state, last);
  reportOutput(state, counts);
}

// 8,000 branches of 25 segments of 4 sub-segments: the densest tips.
ToolInstance denseTips(LastGrowth& last) {
  ToolInstance instance = prepare(Size::Largest, last);
  instance.branches = 8000;
  return instance;
}

// A whole Polygonal build with twigs at the densest tips.
void denseBuild(benchmark::State& state) {
  LastGrowth last;
  ToolInstance instance = denseTips(last);
  buildRepeatedly(state, last, instance, SearchMode::Indexed, kRenderPolygonal);
}

void denseGrowth(benchmark::State& state, SearchMode mode) {
  LastGrowth last;
  ToolInstance instance = denseTips(last);
  RandomSource generator(1);
  for (auto _ : state) benchmark::DoNotOptimize(growInto(last, instance, generator, 0, mode));
  reportCounters(state, last);
}

// The tips alone, each with its spacing test, as the growth places them.
void denseTipDistribution(benchmark::State& state, SearchMode mode) {
  LastGrowth last;
  ToolInstance instance = denseTips(last);
  const GrowthSettings settings = growthSettings(instance);
  std::vector<BranchRecord> records(static_cast<std::size_t>(settings.branches));
  for (auto _ : state) {
    RandomSource generator(1);
    distributeTips(records, last.polygons.records.get(), last.polygons.count, settings, generator, mode);
    benchmark::DoNotOptimize(records.data());
  }
}

const char* renderName(std::int32_t renderType) {
  return renderType == kRenderSkeleton ? "skeleton" : "polygonal+twigs";
}

void registerAll() {
  for (SearchMode mode : {SearchMode::Indexed, SearchMode::Reference}) {
    benchmark::RegisterBenchmark((std::string("growth/8000 x 25 x 4/") + modeName(mode)).c_str(), denseGrowth, mode)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("tip distribution/8000 x 25 x 4/") + modeName(mode)).c_str(),
                                 denseTipDistribution, mode)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("build polygonal+twigs/8000 x 25 x 4/index", denseBuild)->Unit(benchmark::kMillisecond);
  for (Size size : {Size::Defaults, Size::Branches500, Size::Largest}) {
    for (SearchMode mode : {SearchMode::Indexed, SearchMode::Reference}) {
      const std::string at = std::string(sizeName(size)) + "/" + modeName(mode);
      benchmark::RegisterBenchmark(("growth/" + at).c_str(), growthAlone, size, mode)->Unit(benchmark::kMillisecond);
      for (std::int32_t render : {kRenderSkeleton, kRenderPolygonal}) {
        benchmark::RegisterBenchmark(("build " + std::string(renderName(render)) + "/" + at).c_str(), fullBuild,
                                     size, mode, render)
            ->Unit(benchmark::kMillisecond);
      }
    }
    for (std::int32_t render : {kRenderSkeleton, kRenderPolygonal}) {
      benchmark::RegisterBenchmark(
          ("level-2 rebuild " + std::string(renderName(render)) + "/" + sizeName(size)).c_str(), outputOnly, size,
          render)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace
}  // namespace gc::bench

int main(int argc, char** argv) { return gc::bench::runBenchmarks(argc, argv, gc::bench::registerAll); }
