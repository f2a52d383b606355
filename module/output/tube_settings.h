#pragma once

#include "output/output_context.h"

namespace gc {

// What the tubes of trunks, branches and twigs read, fixed for one output
// step.
struct TubeSettings {
  double trunkThickness = 0.0;   // scales the grown thickness on a trunk's main chain
  double branchThickness = 0.0;  // scales it on every other node
  double tipsThickness = 0.0;    // the thinnest tube, at the tips
  double referenceLength = 0.0;  // lengths are measured in it; 0 makes every such ratio 0
  double vBase = 0.0;            // "GC_branch" v at the base of every tree
  double thickReference = 0.0;   // the radius that "GC_thick" 1 stands for; 0 makes it 0
};

// The settings from the context's copies of the record, once the root
// builder and the reference length have run: vBase = trunkBaseFactor ×
// trunkThickness / referenceLength (0 without a length), thickReference the
// largest foot radius of all trees.
TubeSettings tubeSettings(const OutputContext& context);

}  // namespace gc
