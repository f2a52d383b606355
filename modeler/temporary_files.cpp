/*
 * Holds paths in a static table whose slots move from free through filling to registered, and back
 * to free when forgotten; the atomic state alone tells the signal handler which paths are
 * complete.
 */
#include "modeler/temporary_files.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace gc::modeler {

namespace {

enum SlotState : int { kFree, kFilling, kRegistered };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free, "slots are read from a signal handler");

Slot slots[kTemporaryFileSlots];

}  // namespace

int registerTemporaryFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < kTemporaryFileSlots; ++i) {
    int expected = kFree;
    // Claims the slot before its path is written: a handler that interrupts the copy sees kFilling
    // and skips it.
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].path, path, length + 1);
    slots[i].state.store(kRegistered);
    return i;
  }
  return -1;
}

void forgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kTemporaryFileSlots) slots[slot].state.store(kFree);
}

void removeTemporaryFiles() {
  for (Slot& slot : slots) {
    if (slot.state.load() == kRegistered) ::unlink(slot.path);
  }
}

}  // namespace gc::modeler
