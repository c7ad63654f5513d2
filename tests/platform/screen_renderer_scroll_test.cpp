// The renderer moves rows that scrolled together with the terminal's own scrolling.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/host/screen_renderer.h"
#include "tests/support/case_table.h"
#include "tests/support/vterm_screen.h"

namespace okapi::platform::host {
namespace {

using test_support::EachCase;
using test_support::VtermScreen;

// Terminal colour number of each PC colour 0-7, e.g. PC blue 1 is ANSI 4 and PC red 4 is ANSI 1.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void PutText(Frame& frame, int row, int column, std::string_view text, uint8_t attribute) {
  for (char c : text) frame.At(row, column++) = {static_cast<uint8_t>(c), attribute};
}

// Checks glyph and background only, stopping at the first cell that differs.
void ExpectScreen(const VtermScreen& term, const Frame& frame) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = frame.At(row, column);
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
      const char32_t glyph = Cp437ToUnicode(cell.character);
      // A code whose Unicode glyph is 0 is expected as a space on the terminal.
      ASSERT_EQ(term.Char(row, column), glyph == 0 ? U' ' : glyph);
      // Bits 4-6 hold the background and bit 7 is ignored: 0x1E gives PC colour 1, ANSI 4.
      ASSERT_EQ(term.Bg(row, column), kAnsi[(cell.attribute >> 4) & 7]);
    }
  }
}

// An editor window over rows 2-23: a border, 78 columns of text lines from `top_line`, and the
// scroll bar with its thumb on the right.
Frame EditorFrame(int top_line) {
  Frame frame;
  // Every cell starts as a grey-on-black space, so row 24 stays blank.
  for (Cell& cell : frame.cells) cell = {' ', 0x07};
  PutText(frame, 0, 0, std::string(80, '='), 0x1E);
  // Text fills rows 1-22; row 0 is the top border and row 23 the figure.
  for (int k = 0; k < 22; ++k) {
    const int row = 1 + k;
    std::string text = "line " + std::to_string(top_line + k) + " ";
    while (text.size() < 78) text += static_cast<char>('a' + (top_line + k + text.size()) % 26);
    frame.At(row, 0) = {179, 0x1F};
    PutText(frame, row, 1, text, 0x17);
    frame.At(row, 79) = {176, 0x70};
  }
  // The thumb moves with the top line, staying in rows 2-21: `top_line` 5 puts it on row 7.
  frame.At(2 + top_line % 20, 79) = {8, 0x70};
  PutText(frame, 23, 1, std::to_string(top_line), 0x3F);
  return frame;
}

// Returns the bytes so a test can measure how much one update cost.
std::string Show(ScreenRenderer& renderer, const Frame& frame, VtermScreen& term) {
  std::string out;
  renderer.Render(frame, out);
  term.Feed(out);
  return out;
}

TEST(ScreenRendererScroll, AOneLineScrollOfAFullTextIsAFewBytes) {
  ScreenRenderer renderer({});
  VtermScreen term;
  // The first frame paints everything; only the later updates are measured.
  Show(renderer, EditorFrame(1), term);
  struct Step {
    int top_line;
    size_t most_bytes;  // one new row of 78 characters, the figure, the thumb and the scroll
  };
  // Scrolls up by one, one more, two at once, then back down by one; the two-line jump may use
  // more bytes.
  const Step steps[] = {{2, 200}, {3, 200}, {5, 300}, {4, 200}};
  for (const Step& step : EachCase(steps, &Step::top_line)) {
    const Frame frame = EditorFrame(step.top_line);
    const std::string out = Show(renderer, frame, term);
    ExpectScreen(term, frame);
    EXPECT_LT(out.size(), step.most_bytes);
    // A sequence ending in 'r' and followed by another CSI sequence is taken as a scroll-region
    // setting.
    EXPECT_NE(out.find("r\x1b["), std::string::npos) << "a scroll region was used";
  }
  EXPECT_EQ(term.lines_scrolled_off(), 0);
}

TEST(ScreenRendererScroll, WithoutScrollingTheRowsAreSentAgain) {
  // With row scrolling off, the same one-line move rewrites nearly every row, well over 1000
  // bytes.
  ScreenRenderer renderer({.scroll_rows = false});
  VtermScreen term;
  Show(renderer, EditorFrame(1), term);
  const Frame frame = EditorFrame(2);
  const std::string out = Show(renderer, frame, term);
  ExpectScreen(term, frame);
  EXPECT_GT(out.size(), 1000u);
}

// Random bands moved by random distances, with random changes on top: the terminal always
// shows the frame and never scrolls a line off the screen.
TEST(ScreenRendererScroll, RandomMovesKeepTheTerminalInStep) {
  // A fixed seed makes every run draw the same rounds.
  std::mt19937 random(7);
  auto next = [&](int n) { return static_cast<int>(random() % n); };
  Frame frame = EditorFrame(1);
  ScreenRenderer renderer({});
  VtermScreen term;
  Show(renderer, frame, term);
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const int top = next(kScreenRows);
    // The band runs from `top` to `bottom`, both inside the screen, and may be a single row.
    const int bottom = top + next(kScreenRows - top);
    const int distance = 1 + next(4);
    // Rows are read from this copy so a row already overwritten is never used as a source.
    const Frame before = frame;
    const bool up = next(2) == 0;
    for (int r = top; r <= bottom; ++r) {
      // Moving up, row r takes the content of row r + distance.
      const int source = up ? r + distance : r - distance;
      for (int c = 0; c < kScreenColumns; ++c) {
        // Rows whose source lies outside the band get new random letters, as lines scrolled into
        // view would.
        frame.At(r, c) = source >= top && source <= bottom
                             ? before.At(source, c)
                             : Cell{static_cast<uint8_t>('A' + next(26)), 0x17};
      }
    }
    // Zero to five single cells change, with attributes below 0x80 so none blinks.
    for (int i = next(6); i > 0; --i) {
      frame.At(next(kScreenRows), next(kScreenColumns)) = {static_cast<uint8_t>(next(256)),
                                                           static_cast<uint8_t>(next(128))};
    }
    Show(renderer, frame, term);
    ExpectScreen(term, frame);
    // The first wrong screen ends the test instead of failing every later round too.
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(term.lines_scrolled_off(), 0);
}

}  // namespace
}  // namespace okapi::platform::host
