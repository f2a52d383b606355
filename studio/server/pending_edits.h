#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "studio/server/field_edit.h"
#include "studio/server/studio_request_error.h"

namespace gc::cli {

// PendingEdits: the edits that reached the server and wait for the worker,
// only the latest of each field.
//
// Edits that arrive while a build runs pile up here; the worker takes them
// all before its next build, so that a field edited many times during one
// build is built once, with its last value. Thread-safe.
class PendingEdits {
 public:
  // Where the worker leaves the refusal of an edit it could not set.
  using Refusal = std::shared_ptr<std::optional<StudioRequestError>>;

  struct Waiting {
    FieldEdit edit;
    Refusal refusal;
  };

  // Adds an edit; an edit of the same field still waiting is dropped (it is
  // never set, and its request is answered by the build of this one).
  // Returns where the edit's refusal will be.
  Refusal add(const FieldEdit& edit);

  // Takes every waiting edit, in the order they came (a field edited again
  // in the place of its latest edit).
  std::vector<Waiting> take();

 private:
  std::mutex mutex_;
  std::vector<Waiting> waiting_;
};

}  // namespace gc::cli
