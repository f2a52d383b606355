// Peak memory of one whole build: peak_memory BRANCHES SEGMENTS SUBSEGMENTS
// [reference]. Grows on the round sample crown, writes the Polygonal output
// with twigs into a counting foreground, and prints the path nodes grown and
// the process's peak resident size. Run one size per process: the peak is
// the process's own.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "growth/search_mode.h"
#include "output/output_settings.h"
#include "output/output_step.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s BRANCHES SEGMENTS SUBSEGMENTS [reference]\n", argv[0]);
    return 2;
  }
  gc::ToolInstance instance = gc::kDefaultToolInstance;
  instance.branches = std::atoi(argv[1]);
  instance.segments = std::atoi(argv[2]);
  instance.subSegments = std::atoi(argv[3]);
  instance.renderType = gc::kRenderPolygonal;
  instance.twigType = gc::kTwigRandom;
  const gc::SearchMode mode =
      argc > 4 && std::string(argv[4]) == "reference" ? gc::SearchMode::Reference : gc::SearchMode::Indexed;
  gc::LastGrowth last;
  gc::bench::captureCrown(gc::bench::sampleCrown("round.obj"), instance, last);

  gc::RandomSource generator(1);
  gc::bench::CountingMesh mesh;
  gc::host::MeshEdit edit(mesh.op());
  if (gc::bench::growInto(last, instance, generator, 0, mode) != 0) return 1;
  gc::runOutputStep(edit, last.branches, gc::outputSettings(instance), generator);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%d x %d x %d: %lld path nodes, %lld polygons, peak %ld KiB\n", instance.branches, instance.segments,
              instance.subSegments, static_cast<long long>(gc::bench::pathNodeCount(last.branches)),
              static_cast<long long>(mesh.polygons), usage.ru_maxrss);
  return 0;
}
