#pragma once

#include <cstdint>

namespace gc::modeler {

// LeafRandom: the generator every leaf draw comes from, splitmix64 written
// out, so that a seed gives the same leaves with every compiler and library.
class LeafRandom {
 public:
  explicit LeafRandom(std::uint64_t seed) : state_(seed) {}

  // The generator of one stream (a chain of a tree) of a build's seed, so
  // that the leaves of one chain do not depend on how many draws another
  // took.
  static LeafRandom stream(std::int32_t seed, std::int32_t index) {
    LeafRandom mixer(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) << 32 |
                     static_cast<std::uint32_t>(index));
    return LeafRandom(mixer.next());
  }

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [0, 1), from the top 53 bits.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  // Uniform in [-1, 1).
  double symmetric() { return uniform() * 2.0 - 1.0; }

 private:
  std::uint64_t state_;
};

}  // namespace gc::modeler
