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
