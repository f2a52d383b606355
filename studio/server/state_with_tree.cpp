/*
 * Reads the page's note of which tree it shows, and packs a state and a tree into one binary
 * answer. The two functions share no data.
 */
#include "studio/server/state_with_tree.h"

#include <charconv>
#include <cstdint>

namespace gc::cli {

namespace {

std::optional<long long> wholeNumber(const char* first, const char* last) {
  long long value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // from_chars accepts a minus sign and stops at the first character it cannot use, so "-1" and
  // "12x" are refused here. A second dot, as in "1.2.3", fails the same way.
  if (first == last || error != std::errc() || end != last || value < 0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ShownTree> parsedShownTree(const std::string& text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) return std::nullopt;
  const char* begin = text.data();
  const std::optional<long long> build = wholeNumber(begin, begin + dot);
  const std::optional<long long> revision = wholeNumber(begin + dot + 1, begin + text.size());
  if (!build || !revision) return std::nullopt;
  return ShownTree{*build, *revision};
}

std::string stateWithTreeBytes(const std::string& stateText, const std::string& treeBytes) {
  // The outer % 4 keeps a length that is already a multiple of 4 from gaining four spaces: 10
  // bytes become 12, 8 stay 8.
  const std::size_t padded = stateText.size() + (4 - stateText.size() % 4) % 4;
  const auto length = static_cast<std::uint32_t>(padded);
  std::string out;
  out.reserve(4 + padded + treeBytes.size());
  // Lowest byte first, whatever the machine's own byte order: a length of 12 goes out as 12, 0, 0,
  // 0.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(length >> shift & 0xff);
  out += stateText;
  out.append(padded - stateText.size(), ' ');
  out += treeBytes;
  return out;
}

}  // namespace gc::cli
