#include "output/output_step.h"

#include "output/output_context.h"
#include "output/reference_length.h"
#include "output/skeleton_writer.h"
#include "output/tree_build.h"
#include "output/tube_output.h"
#include "output/tube_settings.h"

namespace gc {

int runOutputStep(host::MeshEdit& mesh, const GrownBranches& branches, const OutputSettings& settings,
                  RandomSource& generator, OutputTreeReport* report) {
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
      writeTubeOutput(context, mesh, false, report);
      break;
    case kRenderSubD:
      writeTubeOutput(context, mesh, true, report);
      break;
    default:
      // A render type no writer knows (only a damaged preset can bring one)
      // writes nothing.
      break;
  }
  // After the writers: the root builder sets the trunk base factor vBase needs.
  if (report) {
    report->referenceLength = context.referenceLength;
    report->vBase = tubeSettings(context).vBase;
  }
  return 0;
}

}  // namespace gc
