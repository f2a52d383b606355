#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/grow_command.h"
#include "module/host/plugin_interface.h"

namespace gc::cli {

// What `grovecraft grow --seeds LIST` was asked to do.
struct BatchOptions {
  GrowOptions tree;   // one tree's options; output, pathsFile and thumbnail may hold {seed}
  std::string seeds;  // the --seeds list (see parseSeedList)
  int jobs = 1;       // worker processes at once, at least 1
  std::uint64_t memoryBudget = 0;  // bytes for all workers together; 0 sets no limit
};

// Grows one tree per seed, each with "Random seed" set through the panel
// after every other edit and with {seed} in its file names replaced.
//
// One seed is grown in this process. Several seeds need {seed} in every file
// name and are grown by worker processes, at most jobs at a time, each
// forked before any module is taken up and running the same grow as a single
// tree, so that every tree comes out as `grow --set randomSeed=SEED` gives
// it. The names, the format, the parameters and the crowns are checked once
// before any worker starts. Each worker's messages go to err whole, every
// line marked "grovecraft: seed SEED: "; a failed tree (an error, or a worker
// ended by a signal) does not stop the others. On a terminal (the tree's
// drawProgress, not quiet) a count of finished trees is drawn; a summary
// line follows unless quiet.
//
// The workers share the memory budget: each may use memoryBudget divided by
// the number that run at once. A worker dies with the batch (SIGTERM, which
// removes its unfinished files). SIGINT, SIGTERM or SIGHUP stops the batch:
// no further worker starts, the running ones get the same signal, and once
// they have ended the batch tells which seeds were written.
//
// Returns kExitOk when every tree was written, kExitBadInput for bad options
// or input (or when every tree failed on bad input), else kExitBuildFailed
// when any tree failed; 128 + the signal's number after a stop.
int runBatch(const BatchOptions& options, const GCModuleDescriptor* builtIn, std::ostream& err);

// Whether a file name of the tree (output, pathsFile, thumbnail) holds {seed},
// which only --seeds can fill in.
bool namesTreeBySeed(const GrowOptions& tree);

}  // namespace gc::cli
