#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gc::cli {

// The most seeds one batch takes.
inline constexpr std::size_t kMostBatchSeeds = 100000;

// The seeds of a --seeds list: items separated by commas, each a whole
// number or an inclusive ascending range "FIRST-LAST" ("1-50", "3,7,9",
// "1-5,10", "-3--1"); spaces around items are allowed. A seed listed twice
// is grown once, at its first place. Throws modeler::ModelerError naming the
// item for an empty list or item, a number that is not a 32-bit integer, a
// descending range, or more than kMostBatchSeeds seeds.
std::vector<std::int32_t> parseSeedList(std::string_view text);

// The text that stands for the seed in output names.
inline constexpr std::string_view kSeedPattern = "{seed}";

// Whether name holds kSeedPattern.
bool hasSeedPattern(std::string_view name);

// name with every kSeedPattern replaced by the seed in decimal; nothing else
// in the name is interpreted.
std::string nameForSeed(std::string_view name, std::int32_t seed);

}  // namespace gc::cli
