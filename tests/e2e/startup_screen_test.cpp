// The start-up screen as a user sees it in the terminal: the menu bar, the empty body, the
// bottom line with title, clock and maker's notice, and the mouse pointer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>

#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

constexpr int kClockRow = 25;
constexpr int kClockCol = 24;
constexpr int kClockLen = 21;

// "mm-dd-yyyy   hh:mm:ss" as local time, or nothing when the text has another shape.
std::optional<std::time_t> ParseClock(const std::string& text) {
  const std::string shape = "99-99-9999   99:99:99";
  if (text.size() != shape.size()) return std::nullopt;
  for (size_t i = 0; i < shape.size(); ++i) {
    bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (shape[i] == '9' ? !digit : text[i] != shape[i]) return std::nullopt;
  }
  std::tm tm{};
  std::sscanf(text.c_str(), "%2d-%2d-%4d   %2d:%2d:%2d", &tm.tm_mon, &tm.tm_mday, &tm.tm_year,
              &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
      tm.tm_min > 59 || tm.tm_sec > 59) {
    return std::nullopt;
  }
  tm.tm_mon -= 1;
  tm.tm_year -= 1900;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string Blanks(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

struct StartCase {
  const char* name;
  int rows;
  int cols;
  TerminalReplies replies;
  friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartScreenTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartScreenTest, ShowsBarEmptyBodyAndBottomLine) {
  const StartCase& c = GetParam();
  PtyTerminal t(OkapiOptions(c.rows, c.cols, c.replies));
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::string dump = t.ScreenDump();

  // Row 1: the bar, yellow on blue, titles at columns 4, 35 and 62. Cell (1, 1) holds the mouse
  // pointer and is checked on its own.
  std::string bar = Blanks(80);
  bar.replace(3, 9, "Equipment");
  bar.replace(34, 5, "Files");
  bar.replace(61, 4, "Quit");
  EXPECT_EQ(t.CellText(1, 1, 80), bar) << dump;
  EXPECT_TRUE(t.SpanHasColours(1, 2, 79, kYellow, kBlue)) << dump;

  // Rows 2 to 24: blank on black.
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(t.CellText(row, 1, 80), Blanks(80)) << "row " << row << "\n" << dump;
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(t.Background(row, col), kBlack) << "(" << row << "," << col << ")\n" << dump;
    }
  }

  // Row 25: bright white on red; title, clock, maker's notice ending by column 78.
  EXPECT_TRUE(t.SpanHasColours(25, 1, 80, kWhite, kRed)) << dump;
  EXPECT_EQ(t.CellText(25, 1, 23), " Okapi Version 5.0     ") << dump;
  EXPECT_TRUE(ParseClock(t.CellText(kClockRow, kClockCol, kClockLen)).has_value()) << dump;
  // No text cursor on a screen that takes no typing.
  EXPECT_FALSE(t.CursorVisible()) << dump;
  EXPECT_EQ(t.CellText(25, 45, 5), Blanks(5)) << dump;
  EXPECT_NE(t.CellText(25, 50, 1), " ") << "no maker's notice at column 50\n" << dump;
  EXPECT_EQ(t.CellText(25, 79, 2), Blanks(2)) << dump;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, StartScreenTest,
    testing::Values(StartCase{"Silent80x25", 25, 80, TerminalReplies::kNone},
                    StartCase{"Plain80x25", 25, 80, TerminalReplies::kDeviceAttributes},
                    StartCase{"Kitty80x25", 25, 80, TerminalReplies::kKittyKeyboard},
                    StartCase{"Larger100x30", 30, 100, TerminalReplies::kDeviceAttributes}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST(StartScreenTest, UsesAlternateScreenAndSgrMouseWithMotion) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::string& raw = t.RawOutput();
  EXPECT_EQ(PrivateMode(raw, 1049), std::optional<bool>(true));
  EXPECT_EQ(PrivateMode(raw, 1006), std::optional<bool>(true));
  EXPECT_TRUE(PrivateMode(raw, 1002) == std::optional<bool>(true) ||
              PrivateMode(raw, 1003) == std::optional<bool>(true));
}

TEST(StartScreenTest, ClockShowsLocalTimeAndRuns) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::string first = t.CellText(kClockRow, kClockCol, kClockLen);
  std::optional<std::time_t> shown = ParseClock(first);
  ASSERT_TRUE(shown.has_value()) << first;
  // Hundredths of 50 and more round the seconds up, so the clock may run up to a second ahead.
  EXPECT_LE(std::abs(std::difftime(*shown, std::time(nullptr))), 3.0) << first;

  ASSERT_TRUE(t.WaitFor(
      [&](const PtyTerminal& p) { return p.CellText(kClockRow, kClockCol, kClockLen) != first; },
      2500ms))
      << "clock stood still at " << first;
  std::optional<std::time_t> later = ParseClock(t.CellText(kClockRow, kClockCol, kClockLen));
  ASSERT_TRUE(later.has_value()) << t.ScreenDump();
  EXPECT_GT(*later, *shown);
}

TEST(StartScreenTest, ClockStandsStillWhileAPullDownIsOpen) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  const std::string frozen = t.CellText(kClockRow, kClockCol, kClockLen);
  t.Drain(2200ms);
  EXPECT_EQ(t.CellText(kClockRow, kClockCol, kClockLen), frozen);

  t.SendKey(Key::kDown);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(WaitForClosed(t, kQuitMenu));
  EXPECT_TRUE(t.WaitFor(
      [&](const PtyTerminal& p) { return p.CellText(kClockRow, kClockCol, kClockLen) != frozen; },
      kStepTimeout))
      << "the clock did not run again after the menu closed";
}

TEST(StartScreenTest, MousePointerShownOnTopLeftCell) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  // The pointer keeps the character, inverts the foreground's colour bits and clears its
  // intensity (yellow 14 becomes blue 1) and puts it on light grey.
  ASSERT_TRUE(t.WaitFor(
      [](const PtyTerminal& p) {
        return p.Foreground(1, 1) == kBlue && p.Background(1, 1) == kLightGrey;
      },
      kStepTimeout))
      << "pointer cell colours " << t.Foreground(1, 1) << "/" << t.Background(1, 1);
  EXPECT_EQ(t.CellText(1, 1, 1), " ");
  EXPECT_TRUE(t.Running());
}

}  // namespace
}  // namespace okapi::e2e
