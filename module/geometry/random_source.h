#pragma once

#include <cstdint>

namespace gc {

// RandomSource: a random generator.
//
// A 32-bit linear congruential generator with 15-bit outputs. Every draw of a
// build goes through it in a fixed order, so a seed reproduces a tree exactly.
// A draw between two equal bounds returns the bound and consumes no number.
class RandomSource {
 public:
  explicit RandomSource(std::uint32_t state) : state_(state) {}

  // Sets the state to the 32 bits of seed (two's complement for negatives).
  void reseed(std::int32_t seed) { state_ = static_cast<std::uint32_t>(seed); }

  // One raw output r in 0 … 32767.
  int raw() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

  // One raw output as a fraction u = r / 32767 in [0, 1].
  double unit() { return raw() / 32767.0; }

  // True for a raw output below 16383.
  bool coin() { return raw() < 16383; }

  // Rounded integer in [min(a, b), max(a, b)]; no draw when a == b.
  int intBetween(int a, int b);

  // lo + u·(hi − lo); no draw when a == b (also for 0 and −0).
  double realBetween(double a, double b);

  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_;
};

}  // namespace gc
