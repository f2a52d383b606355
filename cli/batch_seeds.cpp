/*
 * Turns the text of --seeds into distinct seeds in the order listed, and fills a seed into file
 * names. Parsing cuts the list at commas, reads one or two numbers from each item through a view
 * that shrinks as it is read, and passes the seeds through one filter that drops repeats and
 * enforces the limit. A malformed item ends the parse with a ModelerError, so no partial list is
 * returned.
 */
#include "cli/batch_seeds.h"

#include <charconv>
#include <set>

#include "modeler/modeler_error.h"

namespace gc::cli {

namespace {

using modeler::ModelerError;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

[[noreturn]] void fail(std::string_view item, const std::string& problem) {
  throw ModelerError("--seeds: '" + std::string(item) + "': " + problem);
}

// A seed at the start of text, with an optional minus sign; moves text past it.
std::int32_t leadingSeed(std::string_view& text, std::string_view item) {
  std::int32_t seed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (error == std::errc::result_out_of_range) fail(item, "a seed must lie between -2147483648 and 2147483647");
  if (error != std::errc()) fail(item, "not a seed or a range of seeds (such as 7 or 1-50)");
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return seed;
}

}  // namespace

std::vector<std::int32_t> parseSeedList(std::string_view text) {
  std::vector<std::int32_t> seeds;
  std::set<std::int32_t> seen;
  auto add = [&](std::int32_t seed, std::string_view item) {
    // A repeat leaves before the limit is checked, so only distinct seeds count towards
    // kMostBatchSeeds.
    if (!seen.insert(seed).second) return;
    if (seeds.size() == kMostBatchSeeds) fail(item, "more than " + std::to_string(kMostBatchSeeds) + " seeds");
    seeds.push_back(seed);
  };
  if (trimmed(text).empty()) throw ModelerError("--seeds: the list is empty");
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = trimmed(text.substr(0, comma));
    // A trailing comma, as in "3,", leaves empty text for one more pass and is refused here.
    if (item.empty()) throw ModelerError("--seeds: an empty item in '" + std::string(text) + "'");
    std::string_view rest = item;
    const std::int32_t first = leadingSeed(rest, item);
    std::int32_t last = first;
    if (!rest.empty()) {
      // The first number has taken its own minus sign, so this '-' is the separator: "-3--1" reads
      // -3, drops one '-', then reads -1. "1 - 5" fails here on its inner space.
      if (rest.front() != '-') fail(item, "not a seed or a range of seeds (such as 7 or 1-50)");
      rest.remove_prefix(1);
      last = leadingSeed(rest, item);
      if (!rest.empty()) fail(item, "not a seed or a range of seeds (such as 7 or 1-50)");
      if (last < first) fail(item, "a range runs upwards, as in " + std::to_string(last) + "-" + std::to_string(first));
    }
    // The counter is 64-bit because a range may end at 2147483647, where a 32-bit one would
    // overflow before the test could fail.
    for (std::int64_t seed = first; seed <= last; ++seed) add(static_cast<std::int32_t>(seed), item);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return seeds;
}

bool hasSeedPattern(std::string_view name) { return name.find(kSeedPattern) != std::string_view::npos; }

std::string nameForSeed(std::string_view name, std::int32_t seed) {
  const std::string number = std::to_string(seed);
  std::string out;
  while (true) {
    const std::size_t at = name.find(kSeedPattern);
    // After the last pattern at is npos, and substr takes all that is left.
    out += name.substr(0, at);
    if (at == std::string_view::npos) break;
    out += number;
    name.remove_prefix(at + kSeedPattern.size());
  }
  return out;
}

}  // namespace gc::cli
