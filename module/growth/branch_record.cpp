#include "growth/branch_record.h"

namespace gc {

PathNode::~PathNode() {
  // A pooled successor is its pool's to destroy, with the rest of the chain.
  if (next && next->pooled) static_cast<void>(next.release());
  // Unlink one node at a time so that no destructor recurses down the chain.
  PathLink rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

}  // namespace gc
