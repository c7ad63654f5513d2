// What the terminal sends that is not typed by the user: answers to the start-up queries, stray
// keyboard-protocol sequences, and input faster than the program reads it (a long burst of keys,
// a long paste). None of it may be taken for a key, and no key may be lost.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

// Keys that the main menu bar takes and ignores, many of them, and then Alt+Q in the same
// write: the Quit pull-down opens only when the last key of all arrives.
void ExpectAltQAfter(PtyTerminal& t, const std::string& burst) {
  t.Send(burst + "\x1bq", 20s);
  EXPECT_TRUE(WaitForHighlight(t, kQuitMenu, 1, 20s));
}

TEST(QueryAnswerTest, AnAnswerSplitAfterItsEscapeIsNoEscapeKey) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kSplitDeviceAttributes));
  ASSERT_TRUE(WaitForStartScreen(t));
  t.Drain(300ms);
  EXPECT_FALSE(PullDownShown(t, kQuitMenu)) << t.ScreenDump();
  t.SendKey(Key::kEscape);
  EXPECT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
}

TEST(QueryAnswerTest, AKittyAnswerLongAfterTheStartSwitchesNothingOn) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kNone));
  ASSERT_TRUE(WaitForStartScreen(t));
  t.Drain(700ms);
  t.Send("\x1b[?0u\x1b[?62c");
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  EXPECT_EQ(t.RawOutput().find("\x1b[>"), std::string::npos) << "kitty keyboard flags pushed";
}

TEST(QueryAnswerTest, StrayKittyModifierEventsAreNoKeys) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes));
  ASSERT_TRUE(WaitForStartScreen(t));
  t.Drain(100ms);
  const std::vector<Cell> before = Snapshot(t);
  // Left Alt pressed, then released: a lone Alt, were it taken, paints the hot-key letters and
  // then enters bar-select mode.
  t.Send("\x1b[57443;3u");
  t.Drain(150ms);
  t.Send("\x1b[57443;1:3u");
  t.Drain(300ms);
  EXPECT_EQ(ChangedCells(before, Snapshot(t), 80), std::vector<std::string>{}) << t.ScreenDump();
  EXPECT_FALSE(TitleHighlighted(t, kEquipmentMenu)) << t.ScreenDump();
}

// A key or mouse report whose bytes reach the program in two reads, cut at any point, is the one
// key or report. The parts are written back to back, as a terminal sends one sequence; a cut
// right after the ESC is resolved within the 25 ms a lone Escape waits for more.
TEST(SplitInputTest, ASequenceCutAnywhereIsStillOneKeyOrReport) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes));
  ASSERT_TRUE(WaitForStartScreen(t));
  // Each cut of one sequence moves the highlight, and the other sequence whole moves it back.
  auto cut_each = [&](const std::string& to_second, const std::string& to_first) {
    for (const bool cut_second : {true, false}) {
      const std::string& cut_one = cut_second ? to_second : to_first;
      for (size_t cut = 1; cut < cut_one.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(cut_one) << " cut at " << cut);
        for (const bool second : {true, false}) {
          const std::string& bytes = second ? to_second : to_first;
          if (second == cut_second) {
            t.Send(bytes.substr(0, cut));
            t.Send(bytes.substr(cut));
          } else {
            t.Send(bytes);
          }
          ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, second ? 2 : 1)) << t.ScreenDump();
        }
      }
    }
  };
  // Dragging with the left button held between the Quit pull-down's two entries.
  t.MousePress(1, 63);
  ASSERT_TRUE(WaitForPullDown(t, kQuitMenu));
  t.MouseDrag(3, 63);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  cut_each("\x1b[<32;63;4M", "\x1b[<32;63;3M");
  t.MouseRelease(12, 20);  // outside: closes it, choosing nothing
  ASSERT_TRUE(WaitForClosed(t, kQuitMenu));
  // Down and Up in the pull-down, as cursor keys and in application mode.
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  cut_each("\x1b[B", "\x1b[A");
  cut_each("\x1bOB", "\x1bOA");
  EXPECT_TRUE(t.Running());
}

TEST(BurstTest, NoKeyOfALongBurstIsLost) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes));
  ASSERT_TRUE(WaitForStartScreen(t));
  ExpectAltQAfter(t, std::string(20000, 'x'));
}

TEST(PasteTest, ALongPasteArrivesInFull) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes));
  ASSERT_TRUE(WaitForStartScreen(t));
  EXPECT_EQ(PrivateMode(t.RawOutput(), 2004), true) << "bracketed paste not switched on";
  std::string text;
  while (text.size() < 20000) text += "lorem ipsum dolor sit amet\r\n";
  ExpectAltQAfter(t, "\x1b[200~" + text + "\x1b[201~");
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitExit(kStepTimeout).has_value());
  EXPECT_TRUE(TerminalRestored(t));
  EXPECT_EQ(PrivateMode(t.RawOutput(), 2004), false);
}

}  // namespace
}  // namespace okapi::e2e
