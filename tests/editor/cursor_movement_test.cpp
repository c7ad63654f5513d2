/*
 * Table-driven checks of the editor's cursor-movement functions. Each MoveCase builds a Model from
 * its text and array top, places the cursor and the window, and runs one move. The test then
 * compares the cursor's line and column and the window's top line and first column with the
 * expected ones. Every case uses a fixed window of 22 rows by 78 columns, so the expected window
 * positions follow from that size. A second test checks that one- and two-step moves ask the
 * screen to scroll rather than to redraw everything.
 */
#include "editor/cursor_movement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace okapi::editor {
namespace {

struct MoveCase {
  std::string name;
  std::vector<std::string> text;
  int array_top;
  int line, col, top_line, first_col;
  // A std::function lets one table hold both counted moves, wrapped in lambdas, and
  // single-argument key functions such as Home passed directly.
  std::function<void(Editor&)> move;
  int want_line, want_col, want_top_line, want_first_col;
};

// MoveCase holds a std::function that gtest cannot print, so only the name is shown in failure
// messages.
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class MovementTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MovementTest, MovesTheCursorAndTheWindow) {
  const MoveCase& c = GetParam();
  Model m(c.text, c.array_top);
  // This size drives the window arithmetic. A cursor line L below the window gives top line L - 22
  // + 1, and a column C past the right edge gives first column C - 78 + 1.
  m.p.Rows = 22;
  m.p.Width = 78;
  m.At(c.line, c.col);
  // The window values are stored after At, so the case's own values are the ones in place when the
  // move runs.
  m.p.TopLine = static_cast<int16_t>(c.top_line);
  m.p.FirstCol = static_cast<int16_t>(c.first_col);
  c.move(m.ed);
  EXPECT_EQ(m.p.CurLine, c.want_line);
  EXPECT_EQ(m.p.CurCol, c.want_col);
  EXPECT_EQ(m.p.TopLine, c.want_top_line);
  EXPECT_EQ(m.p.FirstCol, c.want_first_col);
}

// End on this 256-character line goes to column 257, giving first column 257 - 78 + 1 = 180.
// kLonger ends at column 301, giving first column 224.
const std::string kLong(256, 'x');
const std::string kLonger(300, 'y');

INSTANTIATE_TEST_SUITE_P(
    Keys, MovementTest,
    testing::Values(
        MoveCase{"UpOnLineOneStays",
                 {"a"},
                 50,
                 1,
                 1,
                 1,
                 1,
                 [](Editor& e) { CursorUp(e, 1); },
                 1,
                 1,
                 1,
                 1},
        MoveCase{"UpTwoStepsAtLineTwoStopsAtOne",
                 {"a"},
                 50,
                 2,
                 1,
                 1,
                 1,
                 [](Editor& e) { CursorUp(e, 2); },
                 1,
                 1,
                 1,
                 1},
        MoveCase{"UpAboveTheWindowScrolls",
                 {},
                 50,
                 5,
                 1,
                 5,
                 1,
                 [](Editor& e) { CursorUp(e, 2); },
                 3,
                 1,
                 3,
                 1},
        MoveCase{"DownOnArrayTopStays",
                 {},
                 30,
                 30,
                 1,
                 9,
                 1,
                 [](Editor& e) { CursorDown(e, 1); },
                 30,
                 1,
                 9,
                 1},
        MoveCase{"DownBelowTheWindowScrolls",
                 {},
                 50,
                 22,
                 1,
                 1,
                 1,
                 [](Editor& e) { CursorDown(e, 2); },
                 24,
                 1,
                 3,
                 1},
        MoveCase{"LeftAtColumnOneStaysOnTheLine",
                 {"ab", "cd"},
                 50,
                 2,
                 1,
                 1,
                 1,
                 [](Editor& e) { CursorLeft(e, 1); },
                 2,
                 1,
                 1,
                 1},
        MoveCase{"LeftTwoStepsAtColumnTwoStopsAtOne",
                 {},
                 50,
                 1,
                 2,
                 1,
                 1,
                 [](Editor& e) { CursorLeft(e, 2); },
                 1,
                 1,
                 1,
                 1},
        MoveCase{"RightAtColumn255Stays",
                 {},
                 50,
                 1,
                 255,
                 1,
                 178,
                 [](Editor& e) { CursorRight(e, 1); },
                 1,
                 255,
                 1,
                 178},
        MoveCase{"RightPastTheWindowScrollsByTwo",
                 {},
                 50,
                 1,
                 78,
                 1,
                 1,
                 [](Editor& e) { CursorRight(e, 2); },
                 1,
                 80,
                 1,
                 3},
        MoveCase{"HomeGoesToTheFirstNonBlank", {"   word"}, 50, 1, 7, 1, 1, Home, 1, 4, 1, 1},
        MoveCase{"HomeAgainGoesToColumnOne", {"   word"}, 50, 1, 4, 1, 1, Home, 1, 1, 1, 1},
        MoveCase{"HomeFromColumnOneGoesBack", {"   word"}, 50, 1, 1, 1, 1, Home, 1, 4, 1, 1},
        MoveCase{"EndOfA256CharacterLine", {kLong}, 50, 1, 1, 1, 1, End, 1, 257, 1, 180},
        MoveCase{"WordRightSkipsTheBlanks", {"abc  de"}, 50, 1, 1, 1, 1, WordRight, 1, 6, 1, 1},
        MoveCase{"WordLeftComesBack", {"abc  de"}, 50, 1, 6, 1, 1, WordLeft, 1, 1, 1, 1},
        MoveCase{"WordLeftCrossesToThePreviousLine",
                 {"abcd ef g", "next"},
                 50,
                 2,
                 1,
                 1,
                 1,
                 WordLeft,
                 1,
                 6,
                 1,
                 1},
        MoveCase{"WordLeftCrossesEmptyLines",
                 {"ab cd", "", "", "x"},
                 50,
                 4,
                 1,
                 1,
                 1,
                 WordLeft,
                 1,
                 4,
                 1,
                 1},
        MoveCase{
            "WordRightCrossesToTheNextWord", {"ab", "  cd"}, 50, 1, 1, 1, 1, WordRight, 2, 3, 1, 1},
        MoveCase{"WordRightStopsPastTheEndOfTheLastLine",
                 {"ab cd"},
                 50,
                 1,
                 4,
                 1,
                 1,
                 WordRight,
                 1,
                 6,
                 1,
                 1},
        MoveCase{"WordLeftFarLeftPutsTheCursorInTheLastColumn",
                 {std::string(89, 'a') + " " + std::string(70, 'b')},
                 50,
                 1,
                 150,
                 1,
                 100,
                 WordLeft,
                 1,
                 91,
                 1,
                 14},
        MoveCase{"CtrlHomeGoesToTheWindowTop", {}, 50, 9, 3, 4, 1, WindowTop, 4, 3, 4, 1},
        MoveCase{"CtrlEndGoesToTheWindowBottom", {}, 50, 9, 3, 4, 1, WindowBottom, 25, 3, 4, 1},
        MoveCase{"CtrlEndStaysInsideAShortArray", {}, 10, 2, 1, 1, 1, WindowBottom, 10, 1, 1, 1},
        MoveCase{"PgUpOnTheFirstPageMovesNothing", {}, 50, 7, 1, 1, 1, PageUp, 7, 1, 1, 1},
        MoveCase{"PgUpStopsAtLineOne", {}, 50, 12, 1, 10, 1, PageUp, 3, 1, 1, 1},
        MoveCase{"PgDnNearTheEndShowsTheLastPage",
                 {},
                 2048,
                 2015,
                 1,
                 2010,
                 1,
                 PageDown,
                 2032,
                 1,
                 2027,
                 1},
        MoveCase{"PgDnPagesByRows", {}, 2048, 5, 1, 1, 1, PageDown, 27, 1, 23, 1},
        MoveCase{"PgDnInAnArrayShorterThanTheWindow", {}, 10, 5, 1, 1, 1, PageDown, 5, 1, 1, 1},
        MoveCase{"CtrlPgUpGoesToTheStart", {}, 50, 30, 90, 20, 50, StartOfText, 1, 1, 1, 1},
        MoveCase{"CtrlPgDnOnAnEmptyTextDoesNothing", {}, 50, 3, 2, 1, 1, EndOfText, 3, 2, 1, 1},
        MoveCase{"CtrlPgDnGoesPastTheLastLine",
                 {"a", "", "", "abcd"},
                 50,
                 1,
                 1,
                 1,
                 1,
                 EndOfText,
                 4,
                 5,
                 1,
                 1},
        MoveCase{"CtrlPgDnAfterPagingPastTheTextComesBackToItsEnd",
                 {"a", "", "z"},
                 2048,
                 2032,
                 1,
                 2027,
                 1,
                 EndOfText,
                 3,
                 2,
                 1,
                 1},
        MoveCase{"CtrlPgDnScrollsToALongLastLine",
                 {kLonger},
                 50,
                 1,
                 1,
                 1,
                 1,
                 EndOfText,
                 1,
                 301,
                 1,
                 224}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// This Model keeps its own window size, since Rows and Width are not set here. Each step checks
// only the scroll request in the work record, and RedrawAll must stay false throughout.
TEST(MovementScroll, OneAndTwoStepMovesAskTheScreenToMoveInsteadOfRedrawing) {
  Model m({}, 50);
  m.At(10, 1);  // bottom row of a 10-row window
  CursorDown(m.ed, 2);
  EXPECT_EQ(m.s.work.scroll_rows, 2);
  EXPECT_FALSE(m.s.RedrawAll);
  // The work record is cleared between steps so each expectation sees only the request of the move
  // just made.
  m.s.work = {};
  m.At(3, 1);
  CursorUp(m.ed, 1);
  EXPECT_EQ(m.s.work.scroll_rows, -1);
  m.s.work = {};
  m.At(3, 20);
  CursorRight(m.ed, 1);
  EXPECT_EQ(m.s.work.scroll_columns, 1);
  m.s.work = {};
  // Going from column 21 to 19 stays inside the window, so no column scroll is asked for.
  CursorLeft(m.ed, 2);
  EXPECT_EQ(m.s.work.scroll_columns, 0);  // still inside the window
  // With the cursor on the window's first column, one step left must ask for a one-column scroll.
  m.At(3, m.p.FirstCol);
  CursorLeft(m.ed, 1);
  EXPECT_EQ(m.s.work.scroll_columns, -1);
  EXPECT_FALSE(m.s.RedrawAll);
}

}  // namespace
}  // namespace okapi::editor
