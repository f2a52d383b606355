/*
 * Checks that guarded lets none of the tried exceptions out of a callback: a body with a result
 * gives that result, or the answer passed in first when it throws, and a void body just ends at
 * the throw.
 */
#include "host/callback_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace gc::host {
namespace {

// Bodies that end each way a callback's body can.
struct Ending {
  std::string name;
  std::function<int()> body;
  int answer;  // what guarded(-1, body) gives
};

TEST(Guarded, AnswersTheBodysResultOrTheFailureAnswerWhateverItThrows) {
  const Ending endings[] = {
      {"returns", [] { return 7; }, 7},
      {"runs out of memory", []() -> int { throw std::bad_alloc(); }, -1},
      {"throws a standard exception", []() -> int { throw std::runtime_error("host table broke"); }, -1},
      {"throws something that is no exception class", []() -> int { throw 42; }, -1},
  };
  for (const Ending& e : endings) {
    // Starts at 0, which no case expects, so an assignment that never happened shows up.
    int answer = 0;
    EXPECT_NO_THROW(answer = guarded(-1, e.body)) << e.name;
    EXPECT_EQ(answer, e.answer) << e.name;
  }
}

TEST(Guarded, AVoidBodyRunsToItsEndOrStopsSilentlyAtTheThrow) {
  int steps = 0;
  guarded([&] { ++steps; });
  EXPECT_EQ(steps, 1);
  EXPECT_NO_THROW(guarded([&] {
    ++steps;
    throw std::bad_alloc();
  }));
  // The count made before the throw stays.
  EXPECT_EQ(steps, 2);
}

}  // namespace
}  // namespace gc::host
