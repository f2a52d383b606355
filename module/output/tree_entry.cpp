/*
 * Frees the list in a loop, so its length never deepens the destructor's recursion.
 */
#include "output/tree_entry.h"

#include <utility>

namespace gc {

TreeEntry::~TreeEntry() {
  root.reset();
  std::unique_ptr<TreeEntry> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

}  // namespace gc
