/*
 * Frees both tree lists before member destruction reaches the node pool.
 */
#include "output/output_context.h"

namespace gc {

OutputContext::~OutputContext() {
  trees.reset();
  roots.reset();
  ringDirections.reset();
}

}  // namespace gc
