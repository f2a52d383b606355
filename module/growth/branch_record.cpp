#include "growth/branch_record.h"

namespace gc {

PathNode::~PathNode() {
  // Unlink one node at a time so that no destructor recurses down the chain.
  PathLink rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

}  // namespace gc
