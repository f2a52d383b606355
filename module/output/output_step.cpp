#include "output/output_step.h"

#include "output/output_context.h"
#include "output/reference_length.h"
#include "output/skeleton_writer.h"
#include "output/tree_build.h"
#include "output/tube_output.h"

namespace gc {

int runOutputStep(host::MeshEdit& mesh, const GrownBranches& branches, const OutputSettings& settings,
                  RandomSource& generator) {
  // Reseeding here makes twigs repeat whether or not growth ran this build.
  if (settings.randomSeed != 0) generator.reseed(settings.randomSeed);

  OutputContext context;
  buildTrees(context, branches, settings, generator);
  context.referenceLength = computeReferenceLength(context);

  switch (settings.renderType) {
    case kRenderSkeleton:
      writeSkeleton(context, mesh);
      break;
    case kRenderPolygonal:
      writeTubeOutput(context, mesh, false);
      break;
    case kRenderSubD:
      writeTubeOutput(context, mesh, true);
      break;
    default:
      // A render type no writer knows (only a damaged preset can bring one)
      // writes nothing.
      break;
  }
  return 0;
}

}  // namespace gc
