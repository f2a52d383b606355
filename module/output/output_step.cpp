#include "output/output_step.h"

#include "growth/branch_record.h"
#include "output/output_context.h"
#include "output/reference_length.h"
#include "output/skeleton_writer.h"
#include "output/tree_build.h"
#include "output/tube_output.h"

namespace gc {

int runOutputStep(host::MeshEdit& mesh, ToolInstance& instance, RandomSource& generator) {
  // Reseeding here makes twigs repeat whether or not growth ran this build.
  if (instance.randomSeed != 0) generator.reseed(instance.randomSeed);

  OutputContext context;
  buildTrees(context, branchRecords(), instance, generator);
  context.referenceLength = computeReferenceLength(context);

  switch (instance.renderType) {
    case kRenderSkeleton:
      writeSkeleton(context, mesh);
      break;
    case kRenderPolygonal:
      writeTubeOutput(context, mesh, false, instance);
      break;
    case kRenderSubD:
      writeTubeOutput(context, mesh, true, instance);
      break;
    default:
      // A render type no writer knows (only a damaged preset can bring one)
      // writes nothing.
      break;
  }
  return 0;
}

}  // namespace gc
