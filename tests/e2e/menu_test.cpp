// The menu bar and its pull-downs driven with real key and mouse sequences.
#include <gtest/gtest.h>

#include <functional>

#include "tests/e2e/okapi_session.h"
#include "tests/support/case_table.h"

namespace okapi::e2e {
namespace {

using test_support::EachCase;

// Quit > No ends a menu without running anything, whichever pull-down was open: move to the
// Quit menu with Left or Right, then Down to "No" and Enter.
void CloseThroughQuitNo(PtyTerminal& t, Key towards_quit, int presses) {
  for (int i = 0; i < presses; ++i) t.SendKey(towards_quit);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  t.SendKey(Key::kDown);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(WaitForClosed(t, kQuitMenu));
}

struct PullDownCase {
  const char* name;
  const Menu* menu;
  std::function<void(PtyTerminal&)> open;
  Key towards_quit;
  int presses;
  friend void PrintTo(const PullDownCase& c, std::ostream* os) { *os << c.name; }
};

class PullDownTest : public testing::TestWithParam<PullDownCase> {};

TEST_P(PullDownTest, OpensWithFrameShadowAndFirstEntryHighlighted) {
  const PullDownCase& c = GetParam();
  const Menu& menu = *c.menu;
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::vector<Cell> start = Snapshot(t);

  c.open(t);
  ASSERT_TRUE(WaitForHighlight(t, menu, 1));
  const std::string dump = t.ScreenDump();
  EXPECT_TRUE(TitleHighlighted(t, menu)) << dump;

  const int left = menu.Left();
  const int right = menu.Right();
  const int bottom = menu.BottomRow();
  // Frame and background yellow on blue.
  EXPECT_TRUE(t.SpanHasColours(2, left - 1, right - left + 3, kYellow, kBlue)) << dump;
  EXPECT_TRUE(t.SpanHasColours(bottom, left - 1, right - left + 3, kYellow, kBlue)) << dump;
  for (int k = 1; k <= menu.Count(); ++k) {
    const int row = menu.EntryRow(k);
    EXPECT_EQ(t.CellText(row, left - 1, 1), "\u2502") << dump;
    EXPECT_EQ(t.CellText(row, right + 1, 1), "\u2502") << dump;
    if (k == 1) {
      // Highlighted: bright white on cyan, hot-key letter dark grey on light grey.
      EXPECT_TRUE(t.SpanHasColours(row, left + 2, right - left - 1, kWhite, kCyan)) << dump;
      EXPECT_EQ(t.Foreground(row, left + 1), kDarkGrey) << dump;
      EXPECT_EQ(t.Background(row, left + 1), kLightGrey) << dump;
    } else {
      // Plain: yellow on blue, hot-key letter cyan on red.
      EXPECT_TRUE(t.SpanHasColours(row, left + 2, right - left - 1, kYellow, kBlue)) << dump;
      EXPECT_EQ(t.Foreground(row, left + 1), kCyan) << dump;
      EXPECT_EQ(t.Background(row, left + 1), kRed) << dump;
    }
  }
  // Shadow, dark grey on black: two columns on the right and one row below.
  for (int row = 3; row <= bottom + 1; ++row) {
    EXPECT_TRUE(t.SpanHasColours(row, right + 2, 2, kDarkGrey, kBlack)) << "row " << row << dump;
  }
  EXPECT_TRUE(t.SpanHasColours(bottom + 1, left + 1, right - left + 1, kDarkGrey, kBlack)) << dump;

  CloseThroughQuitNo(t, c.towards_quit, c.presses);
  std::vector<std::string> changed = ChangedCells(start, Snapshot(t), 80);
  EXPECT_TRUE(changed.empty()) << testing::PrintToString(changed) << "\n" << t.ScreenDump();
  EXPECT_TRUE(t.Running());
}

INSTANTIATE_TEST_SUITE_P(
    Menus, PullDownTest,
    testing::Values(
        PullDownCase{"EquipmentByAltE", &kEquipmentMenu, [](PtyTerminal& t) { t.SendAlt('e'); },
                     Key::kLeft, 1},
        PullDownCase{"FilesByAltF", &kFilesMenu, [](PtyTerminal& t) { t.SendAlt('f'); },
                     Key::kRight, 1},
        PullDownCase{"FilesByBarSelect", &kFilesMenu,
                     [](PtyTerminal& t) {
                       t.SendKey(Key::kF10);
                       ASSERT_TRUE(t.WaitFor(
                           [](const PtyTerminal& p) { return TitleHighlighted(p, kEquipmentMenu); },
                           kStepTimeout));
                       t.SendKey(Key::kRight);
                       ASSERT_TRUE(t.WaitFor(
                           [](const PtyTerminal& p) { return TitleHighlighted(p, kFilesMenu); },
                           kStepTimeout));
                       t.SendKey(Key::kEnter);
                     },
                     Key::kRight, 1},
        PullDownCase{"QuitByAltQ", &kQuitMenu, [](PtyTerminal& t) { t.SendAlt('q'); }, Key::kRight,
                     0},
        PullDownCase{"QuitByEscape", &kQuitMenu, [](PtyTerminal& t) { t.SendKey(Key::kEscape); },
                     Key::kRight, 0}),
    [](const testing::TestParamInfo<PullDownCase>& info) { return info.param.name; });

TEST(QuitMenuTest, EscapeOpensQuitAndNoClosesIt) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::vector<Cell> start = Snapshot(t);

  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  // Frame on rows 2 to 5, columns 60 to 66.
  EXPECT_EQ(t.CellText(2, 60, 7), "\u250C\u2500\u2500\u2500\u2500\u2500\u2510") << t.ScreenDump();
  EXPECT_EQ(t.CellText(3, 60, 7), "\u2502 DOS \u2502") << t.ScreenDump();
  EXPECT_EQ(t.CellText(4, 60, 7), "\u2502 No  \u2502") << t.ScreenDump();
  EXPECT_EQ(t.CellText(5, 60, 7), "\u2514\u2500\u2500\u2500\u2500\u2500\u2518") << t.ScreenDump();

  t.SendKey(Key::kDown);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
  EXPECT_FALSE(EntryHighlighted(t, kQuitMenu, 1)) << t.ScreenDump();
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(WaitForClosed(t, kQuitMenu));
  std::vector<std::string> changed = ChangedCells(start, Snapshot(t), 80);
  EXPECT_TRUE(changed.empty()) << testing::PrintToString(changed) << "\n" << t.ScreenDump();
  EXPECT_TRUE(t.Running());

  // The menu opens again on the entry chosen last time.
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
  EXPECT_FALSE(EntryHighlighted(t, kQuitMenu, 1)) << t.ScreenDump();
}

TEST(BarSelectTest, F10HighlightsEquipmentAndAgainReturnsToPlainBar) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::vector<Cell> start = Snapshot(t);

  t.SendKey(Key::kF10);
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& p) { return TitleHighlighted(p, kEquipmentMenu); },
                        kStepTimeout))
      << t.ScreenDump();
  // The selected title's zone (columns 3 to 13) bright white on cyan with its letter dark grey
  // on light grey; the other titles' letters cyan on red.
  EXPECT_TRUE(t.SpanHasColours(1, 3, 1, kWhite, kCyan));
  EXPECT_TRUE(t.SpanHasColours(1, 4, 1, kDarkGrey, kLightGrey));
  EXPECT_TRUE(t.SpanHasColours(1, 5, 9, kWhite, kCyan));
  EXPECT_TRUE(t.SpanHasColours(1, 35, 1, kCyan, kRed));
  EXPECT_TRUE(t.SpanHasColours(1, 62, 1, kCyan, kRed));
  EXPECT_TRUE(t.SpanHasColours(1, 14, 21, kYellow, kBlue));
  EXPECT_FALSE(PullDownShown(t, kEquipmentMenu));

  t.SendKey(Key::kF10);
  ASSERT_TRUE(
      t.WaitFor([&](const PtyTerminal& p) { return ChangedCells(start, Snapshot(p), 80).empty(); },
                kStepTimeout))
      << testing::PrintToString(ChangedCells(start, Snapshot(t), 80)) << "\n"
      << t.ScreenDump();
}

// Typed faster than the program polls: F10, Right and Enter in one write open Files.
TEST(BarSelectTest, F10RightEnterInOneWriteOpensFiles) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  t.Send("\x1b[21~\x1b[C\r");
  ASSERT_TRUE(
      t.WaitFor([](const PtyTerminal& p) { return PullDownShown(p, kFilesMenu); }, kStepTimeout))
      << t.ScreenDump();
}

// A click on a title whose press and release come in one write opens that menu.
TEST(MouseMenuTest, AClickInOneWriteOpensTheTitle) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  t.Send("\x1b[<0;36;1M\x1b[<0;36;1m");
  ASSERT_TRUE(
      t.WaitFor([](const PtyTerminal& p) { return PullDownShown(p, kFilesMenu); }, kStepTimeout))
      << t.ScreenDump();
}

TEST(BarSelectTest, DeleteLeavesBarSelectWithoutOpeningAMenu) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::vector<Cell> start = Snapshot(t);
  t.SendKey(Key::kF10);
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& p) { return TitleHighlighted(p, kEquipmentMenu); },
                        kStepTimeout));
  t.SendKey(Key::kDelete);
  ASSERT_TRUE(
      t.WaitFor([&](const PtyTerminal& p) { return ChangedCells(start, Snapshot(p), 80).empty(); },
                kStepTimeout))
      << t.ScreenDump();
  // Still idle on the bar: nothing opens afterwards.
  t.Drain(300ms);
  EXPECT_TRUE(ChangedCells(start, Snapshot(t), 80).empty()) << t.ScreenDump();
  EXPECT_TRUE(t.Running());
}

TEST(BarSelectTest, EscapeLeavesBarSelectAndOpensQuitLikeEscapeOnTheBar) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  t.SendKey(Key::kF10);
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& p) { return TitleHighlighted(p, kEquipmentMenu); },
                        kStepTimeout));
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  EXPECT_FALSE(TitleHighlighted(t, kEquipmentMenu)) << t.ScreenDump();
  EXPECT_TRUE(t.SpanHasColours(1, 4, 1, kYellow, kBlue)) << t.ScreenDump();
}

// One key and where the highlight must be afterwards.
struct Step {
  std::function<void(PtyTerminal&)> send;
  const Menu* menu;
  int entry;
};

void Press(PtyTerminal& t, Key key) {
  t.SendKey(key);
}

TEST(PullDownNavigationTest, ArrowsLettersAndMenuSwitchingMoveTheHighlight) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::vector<Step> steps = {
      {[](PtyTerminal& p) { p.SendAlt('e'); }, &kEquipmentMenu, 1},
      {[](PtyTerminal& p) { Press(p, Key::kDown); }, &kEquipmentMenu, 2},
      {[](PtyTerminal& p) { Press(p, Key::kDown); }, &kEquipmentMenu, 3},
      {[](PtyTerminal& p) { Press(p, Key::kDown); }, &kEquipmentMenu, 1},
      {[](PtyTerminal& p) { Press(p, Key::kUp); }, &kEquipmentMenu, 3},
      {[](PtyTerminal& p) { Press(p, Key::kHome); }, &kEquipmentMenu, 1},
      {[](PtyTerminal& p) { Press(p, Key::kEnd); }, &kEquipmentMenu, 3},
      {[](PtyTerminal& p) { Press(p, Key::kRight); }, &kFilesMenu, 1},
      {[](PtyTerminal& p) { p.SendText("e"); }, &kFilesMenu, 2},
      {[](PtyTerminal& p) { p.SendText("E"); }, &kFilesMenu, 1},
      {[](PtyTerminal& p) { p.SendText("v"); }, &kFilesMenu, 3},
      {[](PtyTerminal& p) { p.SendText("x"); }, &kFilesMenu, 3},
      {[](PtyTerminal& p) { Press(p, Key::kLeft); }, &kEquipmentMenu, 1},
      {[](PtyTerminal& p) { Press(p, Key::kLeft); }, &kQuitMenu, 1},
      {[](PtyTerminal& p) { Press(p, Key::kRight); }, &kEquipmentMenu, 1},
      {[](PtyTerminal& p) { Press(p, Key::kLeft); }, &kQuitMenu, 1},
      {[](PtyTerminal& p) { p.SendText("n"); }, &kQuitMenu, 2},
  };
  for (const Step& step : EachCase(steps)) {
    step.send(t);
    ASSERT_TRUE(WaitForHighlight(t, *step.menu, step.entry));
    for (int k = 1; k <= step.menu->Count(); ++k) {
      if (k != step.entry) {
        EXPECT_FALSE(EntryHighlighted(t, *step.menu, k));
      }
    }
    EXPECT_TRUE(TitleHighlighted(t, *step.menu)) << t.ScreenDump();
  }
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(WaitForClosed(t, kQuitMenu));
  EXPECT_TRUE(t.Running());
}

TEST(MouseMenuTest, PressOnFilesOpensItAndDraggingMovesTheHighlight) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));

  t.MousePress(1, 36);
  ASSERT_TRUE(WaitForPullDown(t, kFilesMenu));
  // Opened by a press on its title: no entry highlighted until the pointer moves onto one.
  t.Drain(200ms);
  for (int k = 1; k <= kFilesMenu.Count(); ++k) {
    EXPECT_FALSE(EntryHighlighted(t, kFilesMenu, k)) << t.ScreenDump();
  }
  EXPECT_TRUE(TitleHighlighted(t, kFilesMenu, 36)) << t.ScreenDump();

  t.MouseDrag(4, 40);
  ASSERT_TRUE(WaitForHighlight(t, kFilesMenu, 2));
  // Dragging onto another title on the bar opens that menu instead.
  t.MouseDrag(1, 63);
  ASSERT_TRUE(WaitForPullDown(t, kQuitMenu));
  EXPECT_FALSE(PullDownShown(t, kFilesMenu)) << t.ScreenDump();
  t.MouseDrag(4, 63);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
  // Released on "No", inside the entry: chosen, and "No" does nothing.
  t.MouseRelease(4, 63);
  ASSERT_TRUE(WaitForClosed(t, kQuitMenu));
  EXPECT_TRUE(t.Running());
  // The pointer stays where the mouse is: on a blank cell it shows black on light grey.
  EXPECT_TRUE(t.WaitFor(
      [](const PtyTerminal& p) {
        return p.Background(4, 63) == kLightGrey && p.Foreground(4, 63) == kBlack &&
               p.SpanHasColours(1, 1, 1, kYellow, kBlue);
      },
      kStepTimeout))
      << t.ScreenDump();
}

}  // namespace
}  // namespace okapi::e2e
