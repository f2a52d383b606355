/*
 * Redraws one terminal line in place and skips a draw that comes too soon after the last.
 */
#include "modeler/progress_line.h"

namespace gc::modeler {

ProgressLine::ProgressLine(std::ostream& out, bool draw, Clock now) : out_(out), draw_(draw), now_(std::move(now)) {}

void ProgressLine::show(std::string text) {
  if (!draw_) return;
  text_ = std::move(text);
  const auto now = now_();
  // The first text is drawn at once, as last_ holds no draw time yet.
  if (draws_ > 0 && now - last_ < kInterval) return;
  out_ << "\r\033[K" << text_ << std::flush;
  shown_ = true;
  last_ = now;
  ++draws_;
}

void ProgressLine::clear() {
  if (!draw_ || !shown_) return;
  out_ << "\r\033[K" << std::flush;
  shown_ = false;
}

}  // namespace gc::modeler
