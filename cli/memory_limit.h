#pragma once

#include <cstdint>
#include <string_view>

namespace gc::cli {

// The size a --max-memory or --max-crown-size value gives: a whole number of bytes, or of K, M, G or
// T (powers of 1024, either letter case, "B" or "iB" may follow: 512M, 4G,
// 64MiB). Throws modeler::ModelerError saying what is wrong with the text,
// which the caller puts after the option's name.
std::uint64_t parseMemorySize(std::string_view text);

// The command's default limit: half of the machine's physical memory.
std::uint64_t defaultMemoryLimit();

// Limits the address space of this process to bytes (RLIMIT_AS, the soft
// limit only, never above the hard limit), so that a runaway build ends in
// the module's "Memory allocation error" instead of the out-of-memory killer.
// Does nothing in sanitizer builds, whose shadow memory needs a vast address
// space. Throws modeler::ModelerError when the system refuses.
void limitAddressSpace(std::uint64_t bytes);

}  // namespace gc::cli
