#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace gc::modeler {

// ProgressLine: the one line of progress the command draws on a terminal,
// redrawn in place at most ten times a second however often it changes, so
// that a large build costs the terminal a few lines a second, not one per
// step. A change that arrives too soon is kept and drawn with the next change
// after the interval; clearing is never held back. When drawing is off
// nothing is written.
class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kInterval{100};

  ProgressLine(std::ostream& out, bool draw, Clock now = std::chrono::steady_clock::now);

  // Sets the line's text; draws it when the last draw is old enough.
  void show(std::string text);
  // Clears the line.
  void clear();

  bool drawing() const { return draw_; }
  int draws() const { return draws_; }

 private:
  std::ostream& out_;
  bool draw_;
  Clock now_;
  std::string text_;
  bool shown_ = false;  // a text is on the terminal
  std::chrono::steady_clock::time_point last_{};
  int draws_ = 0;
};

}  // namespace gc::modeler
