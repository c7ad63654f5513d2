#include "platform/host/blocking_read.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace okapi::platform::host {
namespace {

using namespace std::chrono_literals;

bool Answer(const void* input, void* output) {
  *static_cast<int*>(output) = *static_cast<const int*>(input) * 2;
  return true;
}

bool NoAnswer(const void*, void*) {
  return false;
}

bool NeverEnds(const void*, void*) {
  for (;;) pause();
}

TEST(BlockingReaderTest, AQuickReadGivesItsAnswer) {
  BlockingReader reader;
  const int input = 21;
  int output = 0;
  EXPECT_TRUE(reader.Read(2000ms, Answer, &input, -1, &output, sizeof output));
  EXPECT_EQ(output, 42);
  EXPECT_FALSE(reader.Read(2000ms, NoAnswer, &input, -1, &output, sizeof output));
  EXPECT_FALSE(reader.Outstanding());
}

// A read that never ends is abandoned at its limit; while it is outstanding the next read fails
// at once, and the child holds none of the program's descriptors (a pipe's reader sees its end
// as soon as the program closes its own writer).
TEST(BlockingReaderTest, AReadThatNeverEndsIsAbandonedAtItsLimitAndHoldsNothing) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  BlockingReader reader;
  int output = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(reader.Read(50ms, NeverEnds, nullptr, -1, &output, sizeof output));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  close(ends[1]);
  pollfd end{ends[0], POLLIN, 0};
  ASSERT_EQ(poll(&end, 1, 2000), 1) << "the child still holds the pipe's writer";
  char byte = 0;
  EXPECT_EQ(read(ends[0], &byte, 1), 0);
  close(ends[0]);

  // The killed child is gone by now, so a later read runs again; until it is reaped, at once.
  start = std::chrono::steady_clock::now();
  const int input = 2;
  bool answered = false;
  const auto deadline = start + 2000ms;
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    answered = reader.Read(1000ms, Answer, &input, -1, &output, sizeof output);
  }
  EXPECT_TRUE(answered) << "the abandoned child was never reaped";
  EXPECT_EQ(output, 4);
}

}  // namespace
}  // namespace okapi::platform::host
