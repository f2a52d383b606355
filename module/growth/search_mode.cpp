/*
 * Keeps one search mode for the whole process, Indexed until setSearchMode changes it.
 */
#include "growth/search_mode.h"

namespace gc {

namespace {

SearchMode& currentMode() {
  static SearchMode mode = SearchMode::Indexed;
  return mode;
}

}  // namespace

void setSearchMode(SearchMode mode) { currentMode() = mode; }

SearchMode searchMode() { return currentMode(); }

}  // namespace gc
