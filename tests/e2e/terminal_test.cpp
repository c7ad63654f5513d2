// What the program does with the terminal it gets: too small a window, and standard streams
// that are not a terminal at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

struct SizeCase {
  const char* name;
  int rows;
  int cols;
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class SmallTerminalTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SmallTerminalTest, AsksToEnlargeAndStartsOnceLargeEnough) {
  PtyTerminal t(OkapiOptions(GetParam().rows, GetParam().cols));
  ASSERT_TRUE(t.WaitFor(EnlargeRequestShown, kStartTimeout)) << t.ScreenDump();
  t.Drain(300ms);
  EXPECT_TRUE(EnlargeRequestShown(t)) << t.ScreenDump();
  ASSERT_TRUE(t.Running());

  t.Resize(25, 80);
  ASSERT_TRUE(WaitForStartScreen(t));
  EXPECT_TRUE(t.SpanHasColours(1, 2, 79, kYellow, kBlue)) << t.ScreenDump();
  t.SendKey(Key::kEscape);
  EXPECT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminalTest,
                         testing::Values(SizeCase{"Narrow", 25, 79}, SizeCase{"Short", 24, 80},
                                         SizeCase{"Both", 20, 60}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           return info.param.name;
                         });

TEST(SmallTerminalTest, ShrinkingWithAPullDownOpenLosesNothing) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  t.SendKey(Key::kDown);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));

  t.Resize(20, 70);
  ASSERT_TRUE(t.WaitFor(EnlargeRequestShown, kStepTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.Running());

  t.Resize(25, 80);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
  EXPECT_TRUE(TitleHighlighted(t, kQuitMenu)) << t.ScreenDump();
  EXPECT_EQ(t.CellText(25, 2, 17), "Okapi Version 5.0") << t.ScreenDump();
  t.SendKey(Key::kEnter);
  EXPECT_TRUE(WaitForClosed(t, kQuitMenu));
  EXPECT_TRUE(t.Running());
}

struct StreamCase {
  const char* name;
  Stream stdin_to;
  Stream stdout_to;
  friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

class NotATerminalTest : public testing::TestWithParam<StreamCase> {};

TEST_P(NotATerminalTest, ReportsIllegalFunctionCallAndExitsNonZero) {
  PtyOptions options = OkapiOptions();
  options.stdin_to = GetParam().stdin_to;
  options.stdout_to = GetParam().stdout_to;
  options.stderr_to = Stream::kPipe;
  PtyTerminal t(options);
  std::optional<ExitStatus> status = t.WaitExit(kStartTimeout);
  ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << t.ScreenDump();
  EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
  EXPECT_NE(status->code, 0);
  std::string err = t.ErrorOutput();
  const std::string message = "Illegal function call";
  const size_t at = err.find(message);
  ASSERT_NE(at, std::string::npos) << "stderr: " << err;
  // A reason comes with it.
  err.erase(at, message.size());
  EXPECT_NE(std::count_if(err.begin(), err.end(), [](char c) { return std::isalpha(c) != 0; }), 0)
      << "no reason given: " << t.ErrorOutput();
  EXPECT_TRUE(TerminalRestored(t));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, NotATerminalTest,
    testing::Values(StreamCase{"StdinNull", Stream::kDevNull, Stream::kTerminal},
                    StreamCase{"StdoutNull", Stream::kTerminal, Stream::kDevNull},
                    StreamCase{"BothNull", Stream::kDevNull, Stream::kDevNull}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

}  // namespace
}  // namespace okapi::e2e
