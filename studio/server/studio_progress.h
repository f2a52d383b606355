#pragma once

#include <atomic>
#include <chrono>
#include <ostream>
#include <streambuf>
#include <string>

#include <nlohmann/json.hpp>

namespace gc::cli {

// StudioProgress: what the page's progress indicator reads while a build runs.
//
// The worker marks a build's start and end; the host's progress stream is
// the stream() of this object, and every bar the host draws there ("\r<text>
// [###   ] done/total") updates the step counts. Everything is atomic, so a
// server thread can read it while the worker is busy in the module.
class StudioProgress {
 public:
  StudioProgress();
  StudioProgress(const StudioProgress&) = delete;
  StudioProgress& operator=(const StudioProgress&) = delete;

  std::ostream& stream() { return stream_; }

  void begin();
  void end();

  // {"building": bool, "done": n, "total": n, "elapsedMs": ms}; elapsedMs is
  // the time since the running build started, 0 when none runs.
  nlohmann::json snapshot() const;

 private:
  // Reads the counts out of each bar as the host flushes it.
  class BarReader : public std::streambuf {
   public:
    explicit BarReader(StudioProgress& owner) : owner_(owner) {}

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    StudioProgress& owner_;
    std::string line_;
  };

  using Clock = std::chrono::steady_clock;

  std::atomic<bool> building_{false};
  std::atomic<unsigned> done_{0};
  std::atomic<unsigned> total_{0};
  std::atomic<Clock::rep> started_{0};
  BarReader reader_{*this};
  std::ostream stream_{&reader_};
};

}  // namespace gc::cli
