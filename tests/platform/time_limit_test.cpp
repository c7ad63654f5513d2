#include "platform/host/time_limit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace okapi::platform::host {
namespace {

using namespace std::chrono_literals;

TEST(TimeLimitTest, AQuickReadGivesItsAnswer) {
  EXPECT_EQ(CallWithTimeLimit(1000ms, [] { return 42; }), 42);
}

TEST(TimeLimitTest, AReadThatNeverEndsGivesNoAnswerOnceTheLimitPasses) {
  auto release = std::make_shared<std::promise<void>>();
  auto released = release->get_future().share();
  const auto answer = CallWithTimeLimit(20ms, [released] {
    released.wait();
    return 1;
  });
  EXPECT_FALSE(answer.has_value());
  release->set_value();  // lets the abandoned read end so the test leaves no thread behind
}

}  // namespace
}  // namespace okapi::platform::host
