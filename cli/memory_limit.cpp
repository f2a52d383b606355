/*
 * Converts a size text to bytes, works out a default from physical memory, and applies a byte
 * count as the process's soft address space limit. The largest 64-bit value serves as "no limit"
 * between the last two.
 */
#include "cli/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include "modeler/modeler_error.h"

namespace gc::cli {

namespace {

// Gives the left shift for a unit, or -1 for an unknown one. The place in kPrefixes decides it:
// "k" is at 0 and gives 10, "GiB" starts with the letter at 2 and gives 30.
int unitShift(std::string_view unit) {
  std::string lowered(unit);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lowered.empty() || lowered == "b") return 0;
  static constexpr std::string_view kPrefixes = "kmgt";
  const auto prefix = kPrefixes.find(lowered[0]);
  if (prefix == std::string_view::npos) return -1;
  const std::string_view rest = std::string_view(lowered).substr(1);
  if (!rest.empty() && rest != "b" && rest != "ib") return -1;
  return 10 * static_cast<int>(prefix + 1);
}

}  // namespace

std::uint64_t parseMemorySize(std::string_view text) {
  const std::string quoted = "'" + std::string(text) + "'";
  std::uint64_t count = 0;
  // from_chars takes no sign or leading space and stops at the first non-digit, so end marks where
  // the unit starts.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error == std::errc::result_out_of_range) throw modeler::ModelerError(quoted + " is too large");
  if (error != std::errc()) throw modeler::ModelerError(quoted + " is not a size (try 512M or 4G)");
  const int shift = unitShift(text.substr(static_cast<std::size_t>(end - text.data())));
  if (shift < 0) throw modeler::ModelerError(quoted + " has an unknown unit (use K, M, G or T)");
  if (count == 0) throw modeler::ModelerError(quoted + " leaves no memory to work in");
  // Compared before shifting, as the shift would drop high bits silently. For G the largest count
  // accepted is 17179869183.
  if (count > (std::numeric_limits<std::uint64_t>::max() >> shift)) {
    throw modeler::ModelerError(quoted + " is too large");
  }
  return count << shift;
}

std::uint64_t defaultMemoryLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::uint64_t>::max();
  // Halving the pages before multiplying keeps the product small; an odd count loses half a page.
  return static_cast<std::uint64_t>(pages) / 2 * static_cast<std::uint64_t>(pageSize);
}

void limitAddressSpace([[maybe_unused]] std::uint64_t bytes) {
#ifndef GROVECRAFT_SANITIZED
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0) {
    throw modeler::ModelerError(std::string("cannot read the memory limit (") + std::strerror(errno) + ")");
  }
  const rlim_t wanted = bytes >= RLIM_INFINITY ? RLIM_INFINITY : static_cast<rlim_t>(bytes);
  // A request above the hard limit is lowered to it without an error: 4G under a hard limit of 2G
  // gives 2G.
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max ? wanted : limit.rlim_max;
  if (::setrlimit(RLIMIT_AS, &limit) != 0) {
    throw modeler::ModelerError(std::string("cannot set the memory limit (") + std::strerror(errno) + ")");
  }
#endif
}

}  // namespace gc::cli
