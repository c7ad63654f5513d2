/*
 * Runs table-driven tests of the single-key editing functions on a Model whose array holds
 * kArrayTop text lines after element zero. Each case sets the text, the cursor and the insert
 * mode, applies one edit, then checks three things: the whole array, including that element zero
 * is untouched and the unused lines stay empty; the cursor; and the Changed flag. Standalone tests
 * follow for edge cases the table cannot express. These cover Tab near the maximum line length,
 * the dirty line following a Backspace join, joins refused for length, columns on very long lines,
 * Ctrl+P, and InsertLine/DeleteLine around LastLine.
 */
#include "editor/line_editing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/cursor_movement.h"
#include "editor_fixture.h"

namespace okapi::editor {
namespace {

struct EditCase {
  std::string name;
  std::vector<std::string> text;
  int line, col;
  int16_t mode;
  std::function<void(Editor&)> edit;
  // Compared after padding with empty strings to kArrayTop lines.
  std::vector<std::string> want_text;  // lines 1 onward; the rest of the array stays empty
  int want_line, want_col;
  // 0 means the edit left Changed unset. Some cases that do alter the text, such as emptying a
  // one-character line, still expect 0.
  int16_t want_changed;
};

// Lets gtest print a failing case by its name.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class EditingTest : public testing::TestWithParam<EditCase> {};

// The "full text" cases fill all 8 lines, so Enter and Ctrl+N have no free element to use.
constexpr int kArrayTop = 8;

TEST_P(EditingTest, ChangesTheTextAndMovesTheCursor) {
  const EditCase& c = GetParam();
  Model m(c.text, kArrayTop);
  m.s.InsertMode = c.mode;
  m.At(c.line, c.col);
  c.edit(m.ed);
  // Element zero is never part of the text and must survive every edit.
  EXPECT_EQ(m.lines[0], "element zero");
  std::vector<std::string> text(m.lines.begin() + 1, m.lines.end());
  std::vector<std::string> want = c.want_text;
  // The expected text is padded to the array size so that lines past the text are required to be
  // empty.
  want.resize(kArrayTop);
  EXPECT_EQ(text, want);
  EXPECT_EQ(m.p.CurLine, c.want_line);
  EXPECT_EQ(m.p.CurCol, c.want_col);
  EXPECT_EQ(m.p.Changed, c.want_changed);
}

// The char is cast to uint8_t before it reaches TypeCharacter.
auto Type(char c) {
  return [c](Editor& e) { TypeCharacter(e, static_cast<uint8_t>(c)); };
}
void NormalEnter(Editor& e) {
  Enter(e, false);
}
void PastedEnter(Editor& e) {
  Enter(e, true);
}

// In the cases below, 256 characters is the longest a line may become. Typing into k256 is
// refused, while typing into k255 gives 256.
const std::string k256(256, 'x');
const std::string k255(255, 'x');

// Worked numbers from the cases. Tab from column 2 of "abcdef" inserts three blanks and lands on
// 5, and from 5 it inserts four and lands on 9. Backspace at the start of "Next" after "End."
// joins them as "End.  Next", with the cursor on 4 + 2 + 1 = 7. Enter at column 8 of "    ab cd"
// drops the blank before the split and indents the new line to column 5.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingTest,
    testing::Values(
        EditCase{
            "TypeInsertsBeforeTheCursor", {"ac"}, 1, 2, kInsert, Type('b'), {"abc"}, 1, 3, kTrue},
        EditCase{"TypeOvertypeReplaces", {"ac"}, 1, 2, kOvertype, Type('b'), {"ab"}, 1, 3, kTrue},
        EditCase{
            "TypePastTheEndPadsWithBlanks", {"a"}, 1, 4, kInsert, Type('b'), {"a  b"}, 1, 5, kTrue},
        EditCase{"TypeBelowLastLineRaisesIt",
                 {},
                 5,
                 1,
                 kInsert,
                 Type('z'),
                 {"", "", "", "", "z"},
                 5,
                 2,
                 kTrue},
        EditCase{"TypeIntoA256CharacterLineIsRefused",
                 {k256},
                 1,
                 3,
                 kInsert,
                 Type('b'),
                 {k256},
                 1,
                 3,
                 0},
        EditCase{"TypeAtColumn256IsRefused", {"a"}, 1, 256, kOvertype, Type('b'), {"a"}, 1, 256, 0},
        EditCase{
            "TypeFillsALineTo256", {k255}, 1, 1, kInsert, Type('b'), {"b" + k255}, 1, 2, kTrue},
        EditCase{"BackspaceInsertClosesUp", {"abc"}, 1, 3, kInsert, Backspace, {"ac"}, 1, 2, kTrue},
        EditCase{"BackspaceEmptyingAOneCharacterLineLeavesChanged",
                 {"a"},
                 1,
                 2,
                 kInsert,
                 Backspace,
                 {""},
                 1,
                 1,
                 0},
        EditCase{"BackspaceOvertypeOnTheLastCharacterShortens",
                 {"abc"},
                 1,
                 4,
                 kOvertype,
                 Backspace,
                 {"ab"},
                 1,
                 3,
                 kTrue},
        EditCase{"BackspaceOvertypeInsideLeavesABlank",
                 {"abc"},
                 1,
                 3,
                 kOvertype,
                 Backspace,
                 {"a c"},
                 1,
                 2,
                 kTrue},
        EditCase{"BackspaceJoinAfterAFullStopPutsTwoBlanks",
                 {"End.", "Next"},
                 2,
                 1,
                 kInsert,
                 Backspace,
                 {"End.  Next"},
                 1,
                 7,
                 kTrue},
        EditCase{"BackspaceJoinAfterABlankPutsNone",
                 {"ab ", "cd"},
                 2,
                 1,
                 kOvertype,
                 Backspace,
                 {"ab cd"},
                 1,
                 4,
                 kTrue},
        EditCase{"BackspaceJoinAfterAWordPutsOne",
                 {"ab", "cd", "ef"},
                 2,
                 1,
                 kInsert,
                 Backspace,
                 {"ab cd", "ef"},
                 1,
                 4,
                 kTrue},
        EditCase{"BackspaceOnLineOneColumnOneDoesNothing",
                 {"ab"},
                 1,
                 1,
                 kInsert,
                 Backspace,
                 {"ab"},
                 1,
                 1,
                 0},
        EditCase{"DelRemovesTheCharacter", {"abc"}, 1, 2, kInsert, DeleteKey, {"ac"}, 1, 2, kTrue},
        EditCase{"DelPastTheEndPadsAndJoins",
                 {"ab", "   cd", "ef"},
                 1,
                 5,
                 kInsert,
                 DeleteKey,
                 {"ab  cd", "ef"},
                 1,
                 5,
                 kTrue},
        EditCase{
            "DelPastLastLineLeavesTheLineEmpty", {"ab"}, 3, 5, kInsert, DeleteKey, {"ab"}, 3, 5, 0},
        EditCase{"EnterSplitsAndIndents",
                 {"    ab cd"},
                 1,
                 8,
                 kInsert,
                 NormalEnter,
                 {"    ab", "    cd"},
                 2,
                 5,
                 kTrue},
        EditCase{"EnterInsideTheIndentationKeepsIt",
                 {"    ab"},
                 1,
                 3,
                 kInsert,
                 NormalEnter,
                 {"", "    ab"},
                 2,
                 5,
                 kTrue},
        EditCase{"EnterOnAnEmptyLineKeepsTheColumn",
                 {"a", "", "b"},
                 2,
                 10,
                 kInsert,
                 NormalEnter,
                 {"a", "", "", "b"},
                 3,
                 10,
                 kTrue},
        EditCase{"EnterOvertypeOnlyMoves",
                 {"    ab cd"},
                 1,
                 8,
                 kOvertype,
                 NormalEnter,
                 {"    ab cd"},
                 2,
                 5,
                 0},
        EditCase{"EnterOnArrayTopDoesNothing",
                 {},
                 kArrayTop,
                 3,
                 kInsert,
                 NormalEnter,
                 {},
                 kArrayTop,
                 3,
                 0},
        EditCase{"EnterInAFullTextDoesNotSplit",
                 {"1", "2", "3", "4", "5", "6", "7", "  8"},
                 3,
                 1,
                 kInsert,
                 NormalEnter,
                 {"1", "2", "3", "4", "5", "6", "7", "  8"},
                 4,
                 1,
                 0},
        EditCase{"PastedEnterAddsNoIndentation",
                 {"    ab cd"},
                 1,
                 8,
                 kInsert,
                 PastedEnter,
                 {"    ab", "cd"},
                 2,
                 1,
                 kTrue},
        EditCase{
            "TabInsertsToTheNextStop", {"abcdef"}, 1, 2, kInsert, Tab, {"a   bcdef"}, 1, 5, kTrue},
        EditCase{"TabFromAStopGoesToTheNext",
                 {"abcdef"},
                 1,
                 5,
                 kInsert,
                 Tab,
                 {"abcd    ef"},
                 1,
                 9,
                 kTrue},
        EditCase{"TabPastTheEndOnlyMoves", {"ab"}, 1, 4, kInsert, Tab, {"ab"}, 1, 5, 0},
        EditCase{"TabRightOfTheLastStopGoesBackWithoutInserting",
                 {k255},
                 1,
                 253,
                 kInsert,
                 Tab,
                 {k255},
                 1,
                 251,
                 0},
        EditCase{"TabNeverGrowsALinePast256", {k256}, 1, 2, kInsert, Tab, {k256}, 1, 5, 0},
        EditCase{"ShiftTabRemovesBackToTheStop",
                 {"abcdefgh"},
                 1,
                 7,
                 kInsert,
                 ShiftTab,
                 {"abcdgh"},
                 1,
                 5,
                 kTrue},
        EditCase{"ShiftTabOvertypeOnlyMoves",
                 {"abcdefgh"},
                 1,
                 7,
                 kOvertype,
                 ShiftTab,
                 {"abcdefgh"},
                 1,
                 5,
                 0},
        EditCase{"CtrlYDeletesTheLine",
                 {"a", "b", "c"},
                 2,
                 1,
                 kInsert,
                 DeleteCursorLine,
                 {"a", "c"},
                 2,
                 1,
                 kTrue},
        EditCase{
            "CtrlYOnTheOnlyLineLeavesChanged", {"a"}, 1, 1, kInsert, DeleteCursorLine, {}, 1, 1, 0},
        EditCase{"CtrlYBelowLastLineDoesNothing",
                 {"a"},
                 3,
                 1,
                 kInsert,
                 DeleteCursorLine,
                 {"a"},
                 3,
                 1,
                 0},
        EditCase{"CtrlNInsertsAnEmptyLine",
                 {"a", "b"},
                 2,
                 2,
                 kInsert,
                 InsertEmptyLine,
                 {"a", "", "b"},
                 2,
                 2,
                 kTrue},
        EditCase{"CtrlNInAFullTextDoesNothing",
                 {"1", "2", "3", "4", "5", "6", "7", "8"},
                 2,
                 1,
                 kInsert,
                 InsertEmptyLine,
                 {"1", "2", "3", "4", "5", "6", "7", "8"},
                 2,
                 1,
                 0}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// With tab width 8 on a 256-character line, Tab from every column 245 to 256 must leave the length
// at 256. It must also keep the cursor at or below 247 and never left of FirstCol. FirstCol = col
// − 77 keeps the cursor inside a 78-wide window.
TEST(LineEditing, TabNearTheEndNeverInsertsANegativeCountNorGrowsTheLine) {
  for (int col = 245; col <= 256; ++col) {
    Model m({std::string(256, 'x')});
    m.p.Width = 78;
    m.p.FirstCol = static_cast<int16_t>(std::max(1, col - 77));
    m.p.TabWidth = 8;
    m.At(1, col);
    Tab(m.ed);
    EXPECT_EQ(m.lines[1].size(), 256u) << col;
    EXPECT_LE(m.p.CurCol, 247) << col;
    EXPECT_GE(m.p.CurCol, m.p.FirstCol) << col;
  }
}

TEST(LineEditing, ABackspaceJoinCarriesTheDirtyLineToTheJoinedLine) {
  Model m({"ab", "cd  ", "ef  "});
  m.At(2, 1);
  m.s.key_start_line = 2;
  Backspace(m.ed);
  EXPECT_TRUE(m.s.LineDirty);
  // The line that moved up into line 2 was not edited: the trim must not reach it.
  EXPECT_EQ(m.s.key_start_line, m.p.CurLine);
  EXPECT_EQ(m.lines[2], "ef  ");
}

TEST(LineEditing, JoinsNeverMakeALineLongerThanAColumnWordCounts) {
  const std::string half(20000, 'a');
  Model m({half, half});
  m.At(2, 1);
  Backspace(m.ed);
  EXPECT_EQ(m.lines[1], half);
  EXPECT_EQ(m.lines[2], half);
  EXPECT_EQ(m.p.CurLine, 2);
  m.At(1, 20001);
  DeleteKey(m.ed);
  EXPECT_EQ(m.lines[2], half);
}

// End stops at kLongestLine + 1, not at 40003, and WordRight stays inside 2 to kLongestLine + 1.
TEST(LineEditing, ALineLongerThanTheColumnWordsStillGivesAPositiveColumn) {
  Model m({std::string(40000, 'a') + " b"});
  m.p.Width = 78;
  End(m.ed);
  EXPECT_EQ(m.p.CurCol, kLongestLine + 1);
  m.At(1, 1);
  WordRight(m.ed);
  EXPECT_GT(m.p.CurCol, 1);
  EXPECT_LE(m.p.CurCol, kLongestLine + 1);
}

// LowestCharCode 0 lets the next key, even a control code, be typed as a character.
TEST(LineEditing, CtrlPTypesTheNextKeyWhateverItIs) {
  Model m({"ab"});
  LiteralNext(m.ed);
  EXPECT_EQ(m.s.LowestCharCode, 0);
  EXPECT_TRUE(m.s.LineDirty);
}

TEST(LineEditing, InsertAndDeleteLineExchangeElementsWithinLastLine) {
  Model m({"a", "b", "c"}, 4);
  InsertLine(m.ed, "new", 2);
  EXPECT_EQ(m.lines, MakeLines({"a", "new", "b", "c"}, 4));
  EXPECT_EQ(m.p.LastLine, 4);
  DeleteLine(m.ed, 1);
  EXPECT_EQ(m.lines, MakeLines({"new", "b", "c"}, 4));
  EXPECT_EQ(m.p.LastLine, 3);
  DeleteLine(m.ed, 4);  // past LastLine: nothing
  EXPECT_EQ(m.p.LastLine, 3);
  InsertLine(m.ed, "far", 4);
  EXPECT_EQ(m.lines, MakeLines({"new", "b", "c", "far"}, 4));
}

}  // namespace
}  // namespace okapi::editor
