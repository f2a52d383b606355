#pragma once

#include <utility>

namespace gc::host {

// Runs a callback's body and returns its answer, or failure when the body
// throws anything (std::bad_alloc included): no exception may cross into the
// host, which calls the module through plain C function pointers.
template <typename Answer, typename Body>
Answer guarded(Answer failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

// The same for a callback without an answer: a throwing body ends silently.
template <typename Body>
void guarded(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace gc::host
