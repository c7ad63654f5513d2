/*
 * Checks the editor's text helpers against small hand-built inputs: a model's last non-empty line
 * and its reads past either end of the line array, leading blank counts, separator tests, ruler
 * text, number fields and scroll-bar thumb positions. Each test builds its own state and shares
 * nothing with the others.
 */
#include "editor/text_model.h"

#include <gtest/gtest.h>

#include <tuple>

#include "editor/editor_display.h"
#include "editor_fixture.h"
#include "tests/support/case_table.h"

namespace okapi::editor {
namespace {

using test_support::EachCase;

TEST(TextModel, LastLineIsTheHighestNonEmptyLine) {
  Model empty({"", "", ""}, 5);
  EXPECT_EQ(empty.p.LastLine, 0);
  Model text({"a", "", "b", ""}, 5);
  EXPECT_EQ(text.p.LastLine, 3);
}

TEST(TextModel, LinesOutsideTheArrayReadEmpty) {
  Model m({"a"}, 2);
  EXPECT_EQ(m.ed.Line(0), "");  // element 0 is never read
  EXPECT_EQ(m.ed.Line(3), "");
  EXPECT_EQ(m.ed.Line(-1), "");
}

TEST(TextModel, LeadingBlanksCountBlanksAndNuls) {
  // Two blanks, a NUL and a blank come before 'a', so NULs count as blanks and the result is 4.
  EXPECT_EQ(LeadingBlanks(std::string("  \0 a", 5)), 4);
  EXPECT_EQ(LeadingBlanks("   "), 3);
  EXPECT_EQ(LeadingBlanks(""), 0);
}

TEST(TextModel, SeparatorsAndPositionsPastTheEnd) {
  // Positions are 1-based, and position 2 of a one-character string lies past its end, which
  // counts as a separator.
  for (char c : std::string(" ^*()[]-=+,.<>/\\:;")) EXPECT_TRUE(IsSeparator(std::string(1, c), 1));
  EXPECT_FALSE(IsSeparator("a", 1));
  EXPECT_FALSE(IsSeparator("_", 1));
  EXPECT_TRUE(IsSeparator("a", 2));
}

TEST(Ruler, MarksForAnyColumn) {
  EditorState s;
  BuildRulerRows(s);
  // A tens digit is the column divided by 10, taken mod 10: column 10 gives '1', 100 gives '0',
  // 1000 gives '0' and 1010 gives '1'. Column 11 repeats column 1's mark, and 305 repeats column
  // 5's.
  const std::string ruler = RulerText(s, 1, 100);
  EXPECT_EQ(static_cast<uint8_t>(ruler[0]), 194);  // column 1
  EXPECT_EQ(static_cast<uint8_t>(ruler[4]), 197);  // column 5
  EXPECT_EQ(ruler[9], '1');                        // column 10
  EXPECT_EQ(ruler[99], '0');                       // column 100
  EXPECT_EQ(static_cast<uint8_t>(RulerText(s, 11, 1)[0]), 194);
  // Past the built rows: columns 300 and 305 of a long line.
  const std::string far = RulerText(s, 300, 6);
  EXPECT_EQ(far[0], '0');
  EXPECT_EQ(static_cast<uint8_t>(far[5]), 197);
  EXPECT_EQ(RulerText(s, 1000, 1), "0");
  EXPECT_EQ(RulerText(s, 1010, 1), "1");
}

struct FigureCase {
  int value, size;
  std::string text;
};

TEST(Figures, RightJustifiedAndCutToTheirField) {
  for (const auto& c :
       {FigureCase{7, 4, "   7"}, FigureCase{2048, 4, "2048"}, FigureCase{12345, 4, "1234"},
        FigureCase{56, 3, " 56"}, FigureCase{256, 3, "256"}, FigureCase{1000, 3, "100"}}) {
    // A number longer than its field keeps its leading digits, so 12345 in four places is "1234".
    EXPECT_EQ(FigureText(c.value, c.size), c.text) << c.value;
  }
}

struct ThumbCase {
  int rows, width, cur_line, last_line, cur_col;
  int line_thumb, col_thumb;
};

// The largest expected thumb, 19, times 2048 lines is 38912, which is beyond int16_t's 32767. A
// line past LastLine and column 1000 both stay on the last cell of their track.
TEST(Figures, ThumbsUse32BitProductsAndStayOnTheirTracks) {
  const ThumbCase cases[] = {
      {22, 78, 7, 10, 1, 0, 0},           // short text: thumb under the arrow
      {22, 78, 2048, 2048, 256, 19, 67},  // last line, column 256
      {22, 78, 1024, 2048, 128, 9, 34},
      {22, 78, 30, 22, 1000, 19, 67},  // past LastLine, a very long line
      {3, 11, 5, 3, 300, 0, 0},
  };
  const auto window = [](const ThumbCase& c) {
    return std::tuple(c.rows, c.width, c.cur_line, c.last_line, c.cur_col);
  };
  for (const ThumbCase& c : EachCase(cases, window)) {
    EditParams p;
    p.Rows = static_cast<int16_t>(c.rows);
    p.Width = static_cast<int16_t>(c.width);
    p.CurLine = static_cast<int16_t>(c.cur_line);
    p.LastLine = static_cast<int16_t>(c.last_line);
    p.CurCol = static_cast<int16_t>(c.cur_col);
    EXPECT_EQ(LineThumb(p), c.line_thumb);
    EXPECT_EQ(ColumnThumb(p), c.col_thumb);
  }
}

}  // namespace
}  // namespace okapi::editor
