#include "editor/block_marking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/bios_data_area.h"

namespace okapi::editor {
namespace {

constexpr uint8_t kShift = platform::bda::kLeftShift;
constexpr uint8_t kNumLock = platform::bda::kNumLock;
const KeyString kUp = Extended(72);
const KeyString kDown = Extended(80);
const KeyString kLeft = Extended(75);
const KeyString kRight = Extended(77);
const KeyString kEnd = Extended(79);
const KeyString kIns = Extended(82);
const KeyString kDel = Extended(83);
const KeyString kCtrlIns = Extended(146);
const KeyString kEscape = "\x1b";

struct Keys {
  KeyString key;
  uint8_t flags = 0;
  int times = 1;
};

struct MarkingCase {
  const char* name;
  int line, col;  // where the cursor starts
  std::vector<Keys> keys;
  std::vector<std::string> text;  // lines 1 to 6 afterwards
  int cur_line, cur_col;
  bool buffer_filled;
};

const std::vector<std::string> kText = {"0123456789abc", "ABCDEFGHIJKLM", "nopqrstuvwxyz",
                                        "NOPQRSTUVWXYZ", "short",         "last line"};

class MarkingCases : public EditorScreenTest, public testing::WithParamInterface<MarkingCase> {};

TEST_P(MarkingCases, LeaveTheTextTheCursorAndTheBuffer) {
  const MarkingCase& c = GetParam();
  Open(kText);
  params.CurLine = static_cast<int16_t>(c.line);
  params.CurCol = static_cast<int16_t>(c.col);
  Press("");
  for (const Keys& k : c.keys) {
    for (int i = 0; i < k.times; ++i) Send(k.key, k.flags);
  }
  for (size_t n = 0; n < c.text.size(); ++n) EXPECT_EQ(lines[n + 1], c.text[n]) << "line " << n + 1;
  EXPECT_EQ(params.CurLine, c.cur_line);
  EXPECT_EQ(params.CurCol, c.cur_col);
  EXPECT_EQ(params.BufferFilled != 0, c.buffer_filled);
  EXPECT_FALSE(editor.State().mark.Marking);
  for (int k = 0; k < params.Rows; ++k) EXPECT_EQ(AreaRow(k), Expected(params.TopLine + k)) << k;
  EXPECT_EQ(fake.AttrAt(params.TopRow, params.LeftCol + 5), params.TextAttr);  // highlight gone
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, MarkingCases,
    testing::Values(
        // Right first: a column block of columns 5 to 8 on lines 1 to 4.
        MarkingCase{"ShiftRightThenDownCutsAColumn",
                    1,
                    5,
                    {{kRight, kShift, 4}, {kDown, kShift, 3}, {kDel, kShift}},
                    {"012389abc", "ABCDIJKLM", "nopqvwxyz", "NOPQVWXYZ", "short", "last line"},
                    1,
                    5,
                    true},
        // Down first: a stream block from line 3, column 1 to line 6, column 1 is lines 3 to 5.
        MarkingCase{"ShiftDownFirstCutsWholeLines",
                    3,
                    1,
                    {{kDown, kShift, 3}, {kDel, kShift}},
                    {"0123456789abc", "ABCDEFGHIJKLM", "last line", "", "", ""},
                    3,
                    1,
                    true},
        MarkingCase{"CutLinesPasteAboveTheCursorLine",
                    3,
                    1,
                    {{kDown, kShift, 3}, {kDel, kShift}, {kUp, 0, 2}, {kIns, kShift}},
                    {"nopqrstuvwxyz", "NOPQRSTUVWXYZ", "short", "0123456789abc", "ABCDEFGHIJKLM",
                     "last line"},
                    1,
                    1,
                    true},
        // Left from column 10 to column 6: the anchor's column is in the block.
        MarkingCase{"ShiftLeftKeepsTheAnchorColumn",
                    2,
                    10,
                    {{kLeft, kShift, 4}, {kDel, kShift}},
                    {"0123456789abc", "ABCDEKLM"},
                    2,
                    6,
                    true},
        // Plain Del deletes the block without copying it.
        MarkingCase{"DelDeletesWithoutCopying",
                    2,
                    3,
                    {{kRight, kShift, 2}, {kDel}},
                    {"0123456789abc", "ABEFGHIJKLM"},
                    2,
                    3,
                    false},
        MarkingCase{"CopyThenPasteAColumnIntoALine",
                    1,
                    2,
                    {{kRight, kShift, 3}, {kCtrlIns}, {kDown}, {kIns, kShift}},
                    {"0123456789abc", "ABCD123EFGHIJKLM"},
                    2,
                    5,
                    true},
        // With NumLock off the keypad's 6 and 2 give digits while Shift is down.
        MarkingCase{"KeypadDigitsMarkWithNumLockOff",
                    1,
                    1,
                    {{"6", kShift, 2}, {"2", kShift}, {".", kShift}},
                    {"23456789abc", "CDEFGHIJKLM"},
                    1,
                    1,
                    true},
        MarkingCase{"DigitsWithNumLockOnAreTyped",
                    1,
                    1,
                    {{"6", kShift | kNumLock}},
                    {"60123456789abc"},
                    1,
                    2,
                    false},
        // Escape ends the marking; the next key works as usual.
        MarkingCase{"EscapeEndsMarkingOnly",
                    1,
                    1,
                    {{kRight, kShift, 2}, {kEscape}, {"x"}},
                    {"01x23456789abc"},
                    1,
                    4,
                    false},
        // Ctrl-Y keeps the deleted line: Shift+Ins puts it in at the cursor.
        MarkingCase{"CtrlYThenPasteInsertsTheLineAtTheCursor",
                    5,
                    1,
                    {{"\x19"}, {kRight, 0, 2}, {kIns, kShift}},
                    {"0123456789abc", "ABCDEFGHIJKLM", "nopqrstuvwxyz", "NOPQRSTUVWXYZ",
                     "lashortst line", ""},
                    5,
                    3,
                    true},
        // A literal Ctrl-Y is typed and also copies the line.
        MarkingCase{"LiteralCtrlYCopiesTheLineAndStays",
                    5,
                    1,
                    {{"\x10"}, {"\x19"}, {kDown}, {kIns, kShift}},
                    {"0123456789abc", "ABCDEFGHIJKLM", "nopqrstuvwxyz", "NOPQRSTUVWXYZ",
                     "\x19short", "lshortast line"},
                    6,
                    2,
                    true},
        // A one-line stream block marked leftwards is the text between cursor and anchor, in
        // order: nothing is doubled.
        MarkingCase{"OneLineStreamBlockLeftwardsIsPutInOrder",
                    2,
                    8,
                    {{kDown, kShift}, {kUp, kShift}, {kLeft, kShift, 3}, {kDel, kShift}},
                    {"0123456789abc", "ABCDIJKLM", "nopqrstuvwxyz"},
                    2,
                    5,
                    true},
        MarkingCase{"OneLineStreamBlockPastesOnlyItsText",
                    2,
                    8,
                    {{kDown, kShift},
                     {kUp, kShift},
                     {kLeft, kShift, 3},
                     {kCtrlIns},
                     {kDown, 0, 4},
                     {kIns, kShift}},
                    {"0123456789abc", "ABCDEFGHIJKLM", "nopqrstuvwxyz", "NOPQRSTUVWXYZ", "short",
                     "    EFGH", "last line"},
                    6,
                    5,
                    true}),
    [](const testing::TestParamInfo<MarkingCase>& info) { return info.param.name; });

using BlockTest = EditorScreenTest;

TEST_F(BlockTest, ShiftKeypad9StartsMarkingAndPagesUp) {
  std::vector<std::string> text(60, "line");
  Open(text, 100, 10);
  Send(Extended(81));  // PgDn
  EXPECT_EQ(params.TopLine, 11);
  Send("9", kShift);
  EXPECT_EQ(taken, Extended(73));  // translated into PgUp
  EXPECT_TRUE(editor.State().mark.Marking);
  EXPECT_EQ(params.TopLine, 1);
  EXPECT_EQ(params.CurLine, 1);
}

TEST_F(BlockTest, TheHighlightFollowsTheCursorForBothShapes) {
  Open(kText);
  auto highlighted = [this](int row, int col) {
    return fake.AttrAt(params.TopRow + row - 1, params.LeftCol + col - 1) == 112;
  };
  params.CurCol = 3;
  Press("");
  Send(kRight, kShift);
  Send(kRight, kShift);
  Send(kDown, kShift);
  // Column block: columns 3 and 4 on lines 1 and 2.
  for (int line = 1; line <= 3; ++line) {
    for (int col = 1; col <= 6; ++col) {
      EXPECT_EQ(highlighted(line, col), line <= 2 && (col == 3 || col == 4)) << line << "," << col;
    }
  }
  Send(kLeft, kShift);  // shrinks to column 3: the strip of column 4 goes back to normal
  EXPECT_FALSE(highlighted(1, 4));
  EXPECT_FALSE(highlighted(2, 4));
  EXPECT_TRUE(highlighted(2, 3));
  Send(kEscape);
  EXPECT_FALSE(highlighted(1, 3));
  EXPECT_EQ(params.HighlightShown, 0);

  // Stream block from line 1, column 5 to line 3, column 2 (the cursor's character not in it).
  params.CurLine = 1;
  params.CurCol = 5;
  Press("");
  Send(kDown, kShift);
  Send(kDown, kShift);
  Send(kLeft, kShift);
  Send(kLeft, kShift);
  Send(kLeft, kShift);
  for (int col = 1; col <= 20; ++col) {
    EXPECT_EQ(highlighted(1, col), col >= 5) << col;
    EXPECT_TRUE(highlighted(2, col)) << col;
    EXPECT_EQ(highlighted(3, col), col <= 1) << col;
  }
}

TEST_F(BlockTest, TheHighlightIsClippedToTheWindow) {
  Open({std::string(200, 'a'), std::string(200, 'b')}, 50, 5, 20);
  Send(kEnd);
  for (int i = 0; i < 25; ++i) Send(kLeft, kShift);
  Send(kDown, kShift);
  // Columns 176 to 201 on lines 1 and 2; the window shows columns 176 to 195.
  EXPECT_EQ(params.FirstCol, 176);
  for (int col = 0; col < 20; ++col) {
    EXPECT_EQ(fake.AttrAt(params.TopRow, params.LeftCol + col), 112) << col;
    EXPECT_EQ(fake.AttrAt(params.TopRow + 1, params.LeftCol + col), 112) << col;
    EXPECT_EQ(fake.AttrAt(params.TopRow + 2, params.LeftCol + col), 23) << col;
  }
  EXPECT_EQ(fake.CharAt(params.TopRow, params.LeftCol + 20), 30);  // the border is untouched
  EXPECT_EQ(fake.AttrAt(params.TopRow, params.LeftCol - 1), 31);
}

TEST_F(BlockTest, ShiftInsWithAnEmptyBufferDoesNothingAndWhileMarkingTogglesInsert) {
  Open(kText);
  Send(kIns, kShift);
  EXPECT_EQ(taken, kInertKey);
  EXPECT_EQ(params.InsertState, -1);
  EXPECT_EQ(lines[1], kText[0]);
  Send(kRight, kShift);
  Send(kIns, kShift);  // ends the marking; the Ins key then does its own work
  EXPECT_FALSE(editor.State().mark.Marking);
  EXPECT_EQ(params.InsertState, 1);
}

TEST_F(BlockTest, AColumnPasteInsertsRowsBeforeTextAndOverwritesBlankColumnsInPlace) {
  Open({"ab", "cd", "", "xy", "0123456789", "          tail", "    x"});
  Send(kRight, kShift);
  Send(kRight, kShift);
  Send(kDown, kShift);
  Send(kCtrlIns);  // "ab" / "cd"
  params.CurLine = 4;
  params.CurCol = 2;
  Press("");
  Send(kIns, kShift);  // line 4 has text at column 2: both rows go in as new lines
  EXPECT_EQ(lines[4], " ab");
  EXPECT_EQ(lines[5], " cd");
  EXPECT_EQ(lines[6], "xy");
  params.CurLine = 8;
  params.CurCol = 6;
  Press("");
  Send(kIns, kShift);  // line 8 is blank in the block's columns: overwritten in place
  EXPECT_EQ(lines[7], "0123456789");
  EXPECT_EQ(lines[8], "     ab   tail");  // the rest of the line stays
  EXPECT_EQ(lines[9], "    xcd");         // a shorter line gets the row appended
}

TEST_F(BlockTest, ThePasteBufferSurvivesClosingAndReopening) {
  Open(kText);
  Send(kRight, kShift);
  Send(kRight, kShift);
  Send(kCtrlIns);
  Close();
  Open({"new text"});
  EXPECT_EQ(params.BufferFilled, 0);  // a word of the caller's fresh record
  Send(kIns, kShift);
  EXPECT_EQ(lines[1], "01new text");
}

TEST_F(BlockTest, TheBufferKeepsItsOwnShapeAndColumns) {
  Open(kText);
  params.CurCol = 3;
  Press("");
  Send(kRight, kShift);
  Send(kDown, kShift);
  Send(kCtrlIns);  // a column block: "2" / "C"
  params.CurCol = 9;
  Press("");
  Send(kDown, kShift);  // a stream block, deleted with plain Del: the buffer is not touched
  Send(kDel);
  params.CurLine = 4;
  params.CurCol = 1;
  Press("");
  Send(kIns, kShift);
  EXPECT_EQ(lines[2], "ABCDEFGHvwxyz");
  EXPECT_EQ(lines[4], "2");
  EXPECT_EQ(lines[5], "C");
  EXPECT_EQ(lines[6], "short");
}

TEST_F(BlockTest, AColumnCopyThatDoesNotFitEmptiesTheBufferWithoutABeep) {
  Open(kText);
  Send(kRight, kShift);
  Send(kCtrlIns);
  EXPECT_EQ(params.BufferFilled, -1);
  fake.strings.array_capacity = static_cast<int32_t>(fake.strings.ArraysUsed()) + 50000;
  fake.port_writes.clear();
  params.CurLine = 2;
  Press("");
  Send(kRight, kShift);
  Send(kRight, kShift);
  fake.keyboard.SetFlags(kShift);
  fake.keyboard.Store({0, 83});  // Shift+Del: the copy fails, nothing is deleted
  Press(key);
  EXPECT_EQ(params.ErrorCode, 1);
  EXPECT_EQ(params.BlockStartLine, 0);
  EXPECT_EQ(params.BufferFilled, 0);
  EXPECT_TRUE(key.empty());
  EXPECT_TRUE(fake.port_writes.empty());  // no beep
  fake.keyboard.SetFlags(0);
  Press(key);
  EXPECT_EQ(lines[2], kText[1]);
  EXPECT_FALSE(editor.State().mark.Marking);
  Send(kIns, kShift);  // nothing to paste
  EXPECT_EQ(lines[2], kText[1]);
}

TEST_F(BlockTest, AStreamCopyThatDoesNotFitBeepsAndEmptiesTheBuffer) {
  Open(kText);
  fake.strings.array_capacity = 40000 + 10;
  Send(kDown, kShift);
  Send(kDown, kShift);
  Send(kDown, kShift);
  fake.port_writes.clear();
  fake.keyboard.Store({0, 146});
  Press(key);
  EXPECT_EQ(params.ErrorCode, 1);
  EXPECT_EQ(params.BufferFilled, 0);
  EXPECT_FALSE(fake.port_writes.empty());  // the speaker
  EXPECT_EQ(fake.strings.ArraysUsed(), 0);
}

TEST_F(BlockTest, AStreamBlockAboveTheBufferLimitIsRefused) {
  std::vector<std::string> text(12, std::string(7000, 'm'));
  Open(text);
  for (int i = 0; i < 11; ++i) Send(kDown, kShift);  // ten middle lines: 70020 bytes
  fake.port_writes.clear();
  fake.keyboard.Store({0, 146});
  Press(key);
  EXPECT_EQ(params.ErrorCode, 1);
  EXPECT_EQ(params.BufferFilled, 0);
  EXPECT_FALSE(fake.port_writes.empty());
  EXPECT_EQ(fake.strings.ArraysUsed(), 0);
}

TEST_F(BlockTest, MiddleLinesKeepTheirLineEndBytes) {
  Open({"head", "a\r\nb", "tail", "x"});
  Send(kDown, kShift);
  Send(kDown, kShift);
  Send(kDown, kShift);
  Send(kCtrlIns);
  Send(kIns, kShift);
  EXPECT_EQ(lines[4], "head");
  EXPECT_EQ(lines[5], "a\r\nb");
  EXPECT_EQ(lines[6], "tail");
  EXPECT_EQ(lines[7], "x");
}

TEST_F(BlockTest, APasteWithoutStringSpaceBeepsAndPastesNothing) {
  Open(kText);
  Send(kDown, kShift);
  Send(kDown, kShift);
  Send(kCtrlIns);
  fake.strings.string_capacity = static_cast<int32_t>(fake.strings.StringsUsed()) + 1280 + 10;
  fake.keyboard.SetFlags(kShift);
  fake.keyboard.Store({0, 82});
  Press(key);
  EXPECT_EQ(params.ErrorCode, 1);
  EXPECT_EQ(key, kInertKey);
  fake.keyboard.SetFlags(0);
  Press(key);
  EXPECT_EQ(lines[1], kText[0]);
  EXPECT_EQ(lines[3], kText[2]);
}

TEST_F(BlockTest, APasteStopsWhenTheTextIsFullAndKeepsTheLastLine) {
  Open({"a", "b", "c", "d", "e"}, 6);
  Send(kDown, kShift);
  Send(kDown, kShift);
  Send(kDown, kShift);
  Send(kCtrlIns);  // "a", "b", "c" and nothing of line 4
  params.CurLine = 5;
  Press("");
  fake.keyboard.SetFlags(kShift);
  fake.keyboard.Store({0, 82});
  Press(key);
  EXPECT_EQ(params.ErrorCode, 1);
  EXPECT_EQ(lines, MakeLines({"a", "b", "c", "d", "a", "e"}, 6));
  EXPECT_EQ(params.LastLine, 6);
}

TEST_F(BlockTest, AColumnPasteIntoAFullTextKeepsEveryLine) {
  Open({"ab", "cd", "x", "y"}, 4);
  Send(kRight, kShift);
  Send(kDown, kShift);
  Send(kCtrlIns);
  params.CurLine = 3;
  params.CurCol = 1;
  Press("");
  fake.keyboard.SetFlags(kShift);
  fake.keyboard.Store({0, 82});
  Press(key);
  EXPECT_EQ(params.ErrorCode, 1);
  EXPECT_EQ(lines, MakeLines({"ab", "cd", "x", "y"}, 4));
}

TEST_F(BlockTest, AfterACutTheCursorIsInTheWindow) {
  Open({std::string(200, 'a'), "b"});
  params.CurLine = 2;
  Press("");
  Send(kUp, kShift);  // a stream block, the cursor above the anchor
  Send(kEnd, kShift);
  EXPECT_EQ(params.CurCol, 201);
  Send(kDel, kShift);                          // from line 1, column 201 to line 2, column 1
  EXPECT_EQ(lines[1], std::string(200, 'a'));  // the anchor's "b" was in the block
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(params.CurCol, 201);
  EXPECT_LE(params.FirstCol, params.CurCol);
  EXPECT_LE(params.CurCol, params.FirstCol + params.Width - 1);
  EXPECT_EQ(AreaRow(0), Expected(1));
}

}  // namespace
}  // namespace okapi::editor
