#pragma once

namespace gc::modeler {

// Temporary files that an interrupted process must not leave behind.
//
// A writer registers a temporary's path before it creates the file and
// forgets it once the file is renamed or removed; removeTemporaryFiles,
// called from a signal handler, unlinks every path still registered. The
// registry is a fixed table of slots, so that registering never allocates and
// removing uses only async-signal-safe calls.

// The most temporaries registered at one time; further ones are not covered.
inline constexpr int kTemporaryFileSlots = 32;

// Registers path; returns its slot, or −1 when the path is too long or every
// slot is taken (the file is then written without the interrupt's cleanup).
int registerTemporaryFile(const char* path);

// Forgets the path of slot; harmless for −1.
void forgetTemporaryFile(int slot);

// Unlinks every registered path. Async-signal-safe.
void removeTemporaryFiles();

}  // namespace gc::modeler
