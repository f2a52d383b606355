/*
 * Estimates the time left from the mean time per finished tree and words it in rounded seconds or
 * minutes.
 */
#include "cli/batch_progress.h"

#include <cmath>

namespace gc::cli {

namespace {

std::string durationText(double seconds) {
  // Rounded before the unit is chosen, so 59.6 reads "about 1 min 0 s".
  const auto whole = static_cast<long long>(std::llround(seconds));
  if (whole < 1) return "under 1 s";
  if (whole < 60) return "about " + std::to_string(whole) + " s";
  return "about " + std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

}  // namespace

std::string batchProgressText(std::size_t done, std::size_t asked, double elapsedSeconds) {
  std::string text = "grovecraft: " + std::to_string(done) + " of " + std::to_string(asked) + " trees";
  // Guards the division by done and keeps the unsigned asked - done from wrapping.
  if (done == 0 || done >= asked) return text;
  const double left = elapsedSeconds / static_cast<double>(done) * static_cast<double>(asked - done);
  return text + ", " + durationText(left) + " left";
}

}  // namespace gc::cli
