#pragma once

namespace gc::cli {

// Puts the next part of the heap in huge pages, for a process that is about
// to grow a tree: the module's scratch memory and the host's smaller arrays
// then fill 2 MiB pages instead of 4 KiB ones, and a fresh process spends
// far less of its build in page faults.
//
// The allocator is told to take its room from the system in one step and to
// keep allocations of up to 32 MiB on the heap rather than in mappings of
// their own; the room taken, up to 256 MiB of addresses and a sixteenth of
// the address-space limit, is then marked for huge pages. Pages are only
// used when written, so the resident size stays what the build uses. Does
// nothing in sanitizer builds, whose allocator is their own, or where the
// allocator is not the GNU C library's; the heap keeps working as before
// whenever the system refuses a step. Once a process: later calls do
// nothing.
void putHeapInHugePages();

}  // namespace gc::cli
