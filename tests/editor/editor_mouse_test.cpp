#include "editor/editor_mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/block_marking.h"
#include "editor_fixture.h"

namespace okapi::editor {
namespace {

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> text;
  for (int n = 1; n <= count; ++n) text.push_back("line " + std::to_string(n) + " of the text");
  return text;
}

// The mouse on the fake machine, with the tick counter moved only by the test.
class EditorMouseTest : public EditorScreenTest {
 protected:
  EditorMouseTest() {
    fake.ticks_per_service = 0;
    fake.SetTicks(1000);
    int16_t present = 0;
    mouse.MouseReset(present);
  }
  // A screen of distinct cells to see what the window covers and gives back.
  void FillScreen() {
    for (int row = 1; row <= 25; ++row) {
      std::string text;
      for (int col = 1; col <= 80; ++col) text += static_cast<char>('A' + (row * 7 + col) % 26);
      screen.PrintAt(text, static_cast<int16_t>(row), 1, static_cast<int16_t>(row % 15 + 1));
    }
    original.clear();
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) original.push_back(Cell(row, col));
    }
  }
  uint16_t Cell(int row, int col) { return fake.CharAt(row, col) | fake.AttrAt(row, col) << 8; }
  // Every cell outside the window's border is as it was before the editor opened.
  void ExpectOutsideRestored() {
    const int top = params.TopRow - 1, bottom = params.TopRow + params.Rows;
    const int left = params.LeftCol - 1, right = params.LeftCol + params.Width;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (row >= top && row <= bottom && col >= left && col <= right) continue;
        ASSERT_EQ(Cell(row, col), original[static_cast<size_t>((row - 1) * 80 + col - 1)])
            << row << "," << col;
      }
    }
  }
  // One poll of the editor with the pointer at a cell.
  void Poll(int row, int col, uint16_t buttons) {
    fake.mouse.Move((col - 1) * 8, (row - 1) * 8);
    fake.mouse.SetButtons(buttons);
    Press(key);
  }
  int16_t PointerRow() { return static_cast<int16_t>(fake.mouse.State().dx_y / 8 + 1); }
  int16_t PointerCol() { return static_cast<int16_t>(fake.mouse.State().cx_x / 8 + 1); }

  std::vector<uint16_t> original;
};

TEST_F(EditorMouseTest, AClickPlacesTheCursorAndMarksNothing) {
  Open(Numbered(10));
  Pointer(5, 10, 1);
  EXPECT_EQ(taken, kMouseMoveKey);
  EXPECT_EQ(params.CurLine, 4);
  EXPECT_EQ(params.CurCol, 9);
  EXPECT_FALSE(editor.State().mark.Marking);
  Pointer(5, 10, 0);
  EXPECT_EQ(fake.Text(24, 2, 8), "   4:  9");
  // A press and its release between two polls still place the cursor.
  fake.mouse.Move(3 * 8, 7 * 8);
  fake.mouse.SetButtons(1);
  fake.mouse.SetButtons(0);
  Press(key);
  Press(key);
  EXPECT_EQ(params.CurLine, 7);
  EXPECT_EQ(params.CurCol, 3);
  EXPECT_EQ(params.MouseClicks, 0);
}

TEST_F(EditorMouseTest, ADragMarksInTheShapeOfItsFirstMove) {
  Open(Numbered(10));
  Pointer(3, 5, 1);  // line 2, column 4
  Pointer(3, 9, 1);  // along the row first: a column block
  Pointer(5, 9, 1);
  const auto& m = editor.State().mark;
  EXPECT_TRUE(m.Marking);
  EXPECT_EQ(m.ColumnMode, -1);
  EXPECT_EQ(m.MarkStartLine, 2);
  EXPECT_EQ(m.MarkEndLine, 4);
  EXPECT_EQ(m.MarkStartCol, 4);
  EXPECT_EQ(m.MarkEndCol, 7);
  EXPECT_EQ(fake.AttrAt(4, 5), 112);
  EXPECT_EQ(fake.AttrAt(4, 9), 23);
  // The pointer stays inside the window's border while the button is held.
  fake.mouse.Move(79 * 8, 24 * 8);
  EXPECT_EQ(PointerRow(), params.TopRow + params.Rows);
  EXPECT_EQ(PointerCol(), params.LeftCol + params.Width);
  Pointer(5, 9, 0);
  fake.mouse.Move(79 * 8, 24 * 8);  // released: the whole screen again
  EXPECT_EQ(PointerRow(), 25);

  // A click in the text ends the marking; a drag that first changes rows marks a stream.
  Pointer(8, 20, 1);
  EXPECT_EQ(taken, kMouseStopKey);
  EXPECT_FALSE(m.Marking);
  EXPECT_EQ(fake.AttrAt(4, 5), 23);
  Pointer(8, 20, 0);
  Pointer(3, 5, 1);
  Pointer(4, 5, 1);
  Pointer(4, 7, 1);
  EXPECT_EQ(m.ColumnMode, 0);
  EXPECT_EQ(m.MarkStartLine, 2);
  EXPECT_EQ(m.MarkEndLine, 3);
}

TEST_F(EditorMouseTest, DraggingAgainstTheBottomEdgeScrollsALinePerTick) {
  Open(Numbered(40), 50, 10);
  Pointer(5, 5, 1);
  Pointer(12, 5, 1);  // the bottom border: line 11 comes into view
  EXPECT_EQ(params.TopLine, 2);
  Poll(12, 5, 1);  // the same tick: nothing more
  Poll(12, 5, 1);
  EXPECT_EQ(params.TopLine, 2);
  fake.SetTicks(1001);
  Poll(12, 5, 1);
  Press(key);
  EXPECT_EQ(params.TopLine, 3);
  EXPECT_EQ(params.CurLine, 12);
  EXPECT_EQ(editor.State().mark.MarkEndLine, 12);
  for (int k = 0; k < params.Rows; ++k) EXPECT_EQ(AreaRow(k), Expected(params.TopLine + k)) << k;
}

TEST_F(EditorMouseTest, TheLineDiamondDraggedToTheEndShowsTheLastLineInsideTheArray) {
  Open(Numbered(50), 50, 10);  // a full text: LastLine is the array's last line
  Pointer(3, 80, 1);           // the diamond, below the up arrow
  fake.mouse.Move(79 * 8, 20 * 8);
  EXPECT_EQ(PointerRow(), 10);  // held on the track
  Pointer(10, 80, 1);
  EXPECT_EQ(params.CurLine, 50);
  EXPECT_EQ(params.TopLine, 41);
  Pointer(10, 80, 0);
  for (int k = 0; k < params.Rows; ++k) EXPECT_EQ(AreaRow(k), Expected(params.TopLine + k)) << k;
  EXPECT_EQ(fake.CharAt(10, 80), 8);  // the diamond at the track's end
  Pointer(10, 80, 1);
  Pointer(4, 80, 1);
  EXPECT_EQ(params.CurLine, 8);  // (4 - 2 - 1) x 50 / 7 + 1
  EXPECT_EQ(params.TopLine, 1);
}

TEST_F(EditorMouseTest, TheBottomArrowRepeatsAfterAPauseAndStopsAtTheArraysEnd) {
  Open(Numbered(60), 60, 10);
  Poll(11, 80, 1);  // the press on the down arrow
  std::vector<int> tops;
  for (uint32_t t = 1000; t <= 1011; ++t) {
    fake.SetTicks(t);
    Poll(11, 80, 1);
    tops.push_back(params.TopLine);
  }
  EXPECT_EQ(tops, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 5}));
  for (uint32_t t = 1012; t <= 1200; ++t) {
    fake.SetTicks(t);
    Poll(11, 80, 1);
  }
  EXPECT_EQ(params.TopLine, 51);  // the window's last row on line 60
  Poll(11, 80, 0);
  Press(key);
  for (int k = 0; k < params.Rows; ++k) EXPECT_EQ(AreaRow(k), Expected(params.TopLine + k)) << k;
}

TEST_F(EditorMouseTest, ATrackPressPagesDown) {
  Open(Numbered(60), 60, 10);
  Poll(8, 80, 1);
  Poll(8, 80, 1);
  EXPECT_EQ(key, Extended(81));
  Poll(8, 80, 0);
  EXPECT_EQ(params.TopLine, 11);
}

TEST_F(EditorMouseTest, ResizingBelowTheMinimumMovesTheWindowAndGivesBackTheScreen) {
  FillScreen();
  Open(Numbered(20), 50, 10, 30, 1, 40);
  EXPECT_EQ(params.LeftCol, 41);
  Pointer(12, 71, 1);  // the lower-right corner
  Pointer(12, 45, 1);
  EXPECT_EQ(params.Width, 11);
  EXPECT_EQ(params.LeftCol, 34);
  Pointer(12, 45, 0);
  ExpectOutsideRestored();
  EXPECT_EQ(fake.CharAt(12, 45), 4);
  for (int k = 0; k < params.Rows; ++k) EXPECT_EQ(AreaRow(k), Expected(params.TopLine + k)) << k;
}

TEST_F(EditorMouseTest, MovingTheWindowGivesBackExactlyWhatWasUnderIt) {
  FillScreen();
  Open(Numbered(20), 50, 5, 20, 5, 10);
  Pointer(8, 10, 1);  // the left border
  Pointer(12, 30, 1);
  EXPECT_EQ(params.TopRow, 10);
  EXPECT_EQ(params.LeftCol, 31);
  ExpectOutsideRestored();
  Pointer(25, 80, 1);  // the pointer is held where the window still fits above row 25
  EXPECT_EQ(params.TopRow + params.Rows, 24);
  EXPECT_EQ(params.LeftCol + params.Width, 80);
  Pointer(25, 80, 0);
  ExpectOutsideRestored();
}

TEST_F(EditorMouseTest, ResizingByTheLowerRightCornerKeepsTheBorderOffTheBottomRow) {
  FillScreen();
  Open(Numbered(20));  // border on rows 1 to 24
  Pointer(24, 80, 1);
  Pointer(24, 79, 1);
  Pointer(24, 79, 0);
  EXPECT_EQ(params.TopRow, 3);
  EXPECT_EQ(params.TopRow + params.Rows, 24);
  ExpectOutsideRestored();
}

TEST_F(EditorMouseTest, TheTopLeftCornerResizesWhileTheOppositeCornerStays) {
  FillScreen();
  Open(Numbered(20), 50, 20, 70, 2, 5);
  const int right = params.LeftCol + params.Width;
  const int bottom = params.TopRow + params.Rows;
  Pointer(2, 5, 1);
  Pointer(8, 20, 1);
  Pointer(8, 20, 0);
  EXPECT_EQ(params.TopRow, 9);
  EXPECT_EQ(params.LeftCol, 21);
  EXPECT_EQ(params.LeftCol + params.Width, right);
  EXPECT_EQ(params.TopRow + params.Rows, bottom);
  ExpectOutsideRestored();
}

TEST_F(EditorMouseTest, TheFullSizeIconFillsRowsTwoTo24) {
  Open(Numbered(20), 50, 8, 30, 5, 10);
  Pointer(5, 10 + 31, 1);  // the top-right corner
  Pointer(5, 10 + 31, 0);
  EXPECT_EQ(params.TopRow, 3);
  EXPECT_EQ(params.Rows, 21);
  EXPECT_EQ(params.LeftCol, 2);
  EXPECT_EQ(params.Width, 78);
  EXPECT_EQ(fake.CharAt(2, 1), 4);
  EXPECT_EQ(fake.CharAt(2, 80), 18);
  EXPECT_EQ(fake.CharAt(24, 1), 192);
  EXPECT_EQ(fake.CharAt(24, 80), 4);
  for (int k = 0; k < params.Rows; ++k) EXPECT_EQ(AreaRow(k), Expected(params.TopLine + k)) << k;
}

TEST_F(EditorMouseTest, AClickOffAnEditedLineTrimsItAndOnlyIt) {
  Open({"ab", "kept  ", "cd"});
  Press(Extended(79));  // End
  Press(" ");
  Pointer(4, 2, 1);  // line 3
  Pointer(4, 2, 0);
  EXPECT_EQ(lines[1], "ab");
  Press(Extended(72));
  Press(Extended(72));
  EXPECT_EQ(lines[2], "kept  ");
}

TEST_F(EditorMouseTest, ATypedKeyIsNeverReplacedByTheMouse) {
  Open(Numbered(10));
  fake.keyboard.Store({'x', 0});
  fake.mouse.Move(9 * 8, 4 * 8);
  fake.mouse.SetButtons(1);
  fake.mouse.SetButtons(0);
  Press(key);
  EXPECT_EQ(key, "x");
  Press(key);  // the click is read now
  EXPECT_EQ(key, kMouseMoveKey);
  Press(key);
  EXPECT_EQ(lines[1], "xline 1 of the text");
  EXPECT_EQ(params.CurLine, 4);
}

}  // namespace
}  // namespace okapi::editor
