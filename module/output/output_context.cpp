#include "output/output_context.h"

#include "output/twig_generation.h"

namespace gc {

OutputContext::OutputContext() { twigCounter() = 0; }

OutputContext::~OutputContext() {
  trees.reset();
  roots.reset();
  ringDirections.reset();
}

}  // namespace gc
