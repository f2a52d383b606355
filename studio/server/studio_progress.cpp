/*
 * Collects the characters drawn to the progress stream into a line, parses that line into step
 * counts on each flush, and reports them with the elapsed time to whoever polls.
 */
#include "studio/server/studio_progress.h"

#include <charconv>

namespace gc::cli {

StudioProgress::StudioProgress() = default;

void StudioProgress::begin() {
  done_ = 0;
  total_ = 0;
  started_ = Clock::now().time_since_epoch().count();
  // Set last, so a snapshot that sees the build running does not pick up the previous build's
  // counts or start time.
  building_ = true;
}

void StudioProgress::end() { building_ = false; }

nlohmann::json StudioProgress::snapshot() const {
  const bool building = building_;
  double elapsed = 0.0;
  if (building) {
    const Clock::duration since = Clock::now().time_since_epoch() - Clock::duration(started_.load());
    elapsed = std::chrono::duration<double, std::milli>(since).count();
  }
  return {{"building", building}, {"done", done_.load()}, {"total", total_.load()}, {"elapsedMs", elapsed}};
}

// The buffer has no put area, so each character written arrives here.
StudioProgress::BarReader::int_type StudioProgress::BarReader::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (traits_type::to_char_type(c) == '\r') {
    line_.clear();
  } else {
    line_ += traits_type::to_char_type(c);
  }
  return c;
}

int StudioProgress::BarReader::sync() {
  // The counts are the bar's last word: "done/total".
  const std::size_t space = line_.rfind(' ');
  const std::size_t slash = line_.rfind('/');
  // Text without counts keeps the earlier ones; returning 0 even then keeps the stream from going
  // bad.
  if (space == std::string::npos || slash == std::string::npos || slash < space) return 0;
  unsigned done = 0;
  unsigned total = 0;
  const char* text = line_.data();
  const auto first = std::from_chars(text + space + 1, text + slash, done);
  const auto second = std::from_chars(text + slash + 1, text + line_.size(), total);
  // "[## ] 12/40" stores 12 and 40; "x12/40" stores nothing.
  if (first.ec == std::errc() && second.ec == std::errc() && first.ptr == text + slash) {
    owner_.done_ = done;
    owner_.total_ = total;
  }
  return 0;
}

}  // namespace gc::cli
