/*
 * Keeps at most one waiting edit per field under a mutex, each paired with a result slot shared
 * with the caller of add().
 */
#include "studio/server/pending_edits.h"

#include <algorithm>

namespace gc::cli {

PendingEdits::Refusal PendingEdits::add(const FieldEdit& edit) {
  Refusal refusal = std::make_shared<std::optional<StudioRequestError>>();
  const std::lock_guard lock(mutex_);
  // Erasing before appending moves the field to the end: A=1, B=2, A=3 leaves B=2, A=3.
  std::erase_if(waiting_, [&edit](const Waiting& waiting) { return waiting.edit.field == edit.field; });
  waiting_.push_back({edit, refusal});
  return refusal;
}

std::vector<PendingEdits::Waiting> PendingEdits::take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(waiting_, {});
}

}  // namespace gc::cli
