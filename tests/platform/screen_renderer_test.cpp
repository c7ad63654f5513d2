#include "platform/host/screen_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <tuple>

#include "platform/cp437.h"
#include "tests/support/case_table.h"
#include "tests/support/vterm_screen.h"

namespace okapi::platform::host {
namespace {

using test_support::EachCase;
using test_support::VtermScreen;

// ANSI colour of each PC colour 0-7 (6, brown, is the terminal's yellow).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

Frame BlankFrame(uint8_t attribute = 0x07) {
  Frame frame;
  for (Cell& cell : frame.cells) cell = {' ', attribute};
  return frame;
}

void PutText(Frame& frame, int row, int column, std::string_view text, uint8_t attribute) {
  for (char c : text) frame.At(row, column++) = {static_cast<uint8_t>(c), attribute};
}

// Renders `frame` and feeds the bytes to the emulator; returns the bytes.
std::string Show(ScreenRenderer& renderer, const Frame& frame, VtermScreen& term) {
  std::string out;
  renderer.Render(frame, out);
  term.Feed(out);
  return out;
}

// Every cell as a colour terminal shows it: glyph, colours and blink.
void ExpectColourScreen(const VtermScreen& term, const Frame& frame) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = frame.At(row, column);
      SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column << " cell "
                                        << int(cell.character) << "/" << int(cell.attribute));
      const char32_t glyph = Cp437ToUnicode(cell.character);
      ASSERT_EQ(term.Char(row, column), glyph == 0 ? U' ' : glyph);
      const int bg = kAnsi[(cell.attribute >> 4) & 7];
      ASSERT_EQ(term.Bg(row, column), bg);
      const bool blank = glyph == U' ' || cell.character == 0xFF;
      if (!blank) {
        ASSERT_EQ(term.Fg(row, column), kAnsi[cell.attribute & 7] + (cell.attribute & 8));
        ASSERT_EQ(term.Blink(row, column), (cell.attribute & 0x80) != 0);
      }
    }
  }
}

TEST(ScreenRendererTest, ShowsEveryCodePageGlyph) {
  Frame frame = BlankFrame();
  for (int code = 0; code < 256; ++code) {
    frame.cells[code] = {static_cast<uint8_t>(code), 0x07};
  }
  ScreenRenderer renderer({});
  VtermScreen term;
  Show(renderer, frame, term);
  ExpectColourScreen(term, frame);
  // A few that matter on the screens: frames, shading, the control-code glyphs.
  EXPECT_EQ(term.Char(0, 1), U'\u263A');
  EXPECT_EQ(term.Char(0, 16), U'\u25BA');
  EXPECT_EQ(term.Char(2, 0xC9 - 160), U'\u2554');
  EXPECT_EQ(term.Char(2, 0xB1 - 160), U'\u2592');
  EXPECT_EQ(term.Char(1, 127 - 80), U'\u2302');
}

TEST(ScreenRendererTest, ShowsEveryAttributeInPcColours) {
  Frame frame = BlankFrame();
  for (int attribute = 0; attribute < 256; ++attribute) {
    frame.cells[attribute] = {'A', static_cast<uint8_t>(attribute)};
  }
  ScreenRenderer renderer({});
  VtermScreen term;
  Show(renderer, frame, term);
  ExpectColourScreen(term, frame);
  // Brown is yellow (33), bright colours are 90-97, bit 7 blinks.
  EXPECT_EQ(term.Fg(0, 0x06), 3);
  EXPECT_EQ(term.Fg(0, 0x0E), 11);
  EXPECT_EQ(term.Bg(0, 0x1E), 4);
  EXPECT_TRUE(term.Blink(2, 0xCF - 160));
}

TEST(ScreenRendererTest, MonochromeShowsAttributesAsAMonochromeMonitorDoes) {
  struct Case {
    uint8_t attribute;
    bool shown, bold, underline, reverse, blink;
  } cases[] = {
      // The monochrome adapter's own attributes.
      {0x07, true, false, false, false, false},
      {0x0F, true, true, false, false, false},
      {0x01, true, false, true, false, false},
      {0x09, true, true, true, false, false},
      {0x70, true, false, false, true, false},
      {0x87, true, false, false, false, true},
      {0xF0, true, false, false, true, true},
      {0x00, false, false, false, false, false},
      {0x08, false, false, false, false, false},
      {0x80, false, false, false, false, false},
      {0x88, false, false, false, false, false},
      // Colour attributes by their grey levels: a light background is reverse video, bright
      // text intense. Dark grey text on light grey is plain reverse, unlike white on cyan.
      {0x78, true, false, false, true, false},
      {0x3F, true, true, false, true, false},
      {0x1E, true, true, false, false, false},
      {0x4F, true, true, false, false, false},
      {0x17, true, false, false, false, false},
      {0x1B, true, false, false, false, false},
  };
  Frame frame = BlankFrame();
  for (size_t i = 0; i < std::size(cases); ++i) frame.At(3, int(i) * 2) = {'X', cases[i].attribute};
  ScreenRenderer renderer({.monochrome = true});
  VtermScreen term;
  Show(renderer, frame, term);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "attribute " << int(c.attribute));
    const int column = int(i) * 2;
    EXPECT_EQ(term.Char(3, column), c.shown ? U'X' : U' ');
    if (!c.shown) continue;
    EXPECT_EQ(term.Bold(3, column), c.bold);
    EXPECT_EQ(term.Underline(3, column), c.underline);
    EXPECT_EQ(term.Reverse(3, column), c.reverse);
    EXPECT_EQ(term.Blink(3, column), c.blink);
    EXPECT_EQ(term.Fg(3, column), -1);
    EXPECT_EQ(term.Bg(3, column), -1);
  }
}

// The renditions a cell in `attribute` gets without colours among plain cells: the last SGR
// sequence before its '#'.
std::string MonochromeRendition(uint8_t attribute) {
  Frame frame = BlankFrame(0x07);
  frame.At(5, 40) = {'#', attribute};
  ScreenRenderer renderer({.monochrome = true});
  std::string out;
  renderer.Render(frame, out);
  const size_t x = out.find('#');
  std::string sgr;
  for (size_t at = out.find("\x1b["); at < x; at = out.find("\x1b[", at + 1)) {
    const size_t end =
        out.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
    if (end < x && out[end] == 'm') sgr = out.substr(at, end + 1 - at);
  }
  return sgr;
}

// Attributes the program puts side by side must look different without colours.
TEST(ScreenRendererTest, MonochromeTellsNeighbouringAttributesApart) {
  const std::vector<std::vector<uint8_t>> groups = {
      {0x1E, 0x43, 0x3F, 0x78, 0x1B},  // menu: entry, hot key, highlight, its hot key, disabled
      {0x0F, 0x07},                    // report values on frames
      {0x17, 0x70},                    // editor text and its block highlight
      {0x07, 0x70},
  };
  for (const auto& group : groups) {
    std::set<std::string> renditions;
    for (const uint8_t attribute : group) renditions.insert(MonochromeRendition(attribute));
    EXPECT_EQ(renditions.size(), group.size()) << ::testing::PrintToString(renditions);
  }
  EXPECT_EQ(MonochromeRendition(0x43), "\x1b[2m");  // a hot key is faint beside intense text
}

TEST(ScreenRendererTest, AnUnchangedFrameSendsNothing) {
  Frame frame = BlankFrame(0x1E);
  PutText(frame, 0, 3, "Equipment", 0x1E);
  frame.cursor_visible = true;
  frame.cursor_row = 5;
  frame.cursor_column = 7;
  ScreenRenderer renderer({});
  std::string out;
  renderer.Render(frame, out);
  ASSERT_FALSE(out.empty());
  out.clear();
  renderer.Render(frame, out);
  EXPECT_EQ(out, "");
}

TEST(ScreenRendererTest, OneChangedCellIsAShortUpdate) {
  Frame frame = BlankFrame(0x1E);
  ScreenRenderer renderer({});
  VtermScreen term;
  Show(renderer, frame, term);
  frame.At(12, 40) = {'x', 0x4F};
  const std::string out = Show(renderer, frame, term);
  EXPECT_LE(out.size(), 24u) << out;
  ExpectColourScreen(term, frame);
}

// A character typed in an editor, and its column figure on a status row far below in other
// colours: the cursor is saved after the character and brought back with its colours, shorter
// than moving back and setting them again.
TEST(ScreenRendererTest, TypingWithAFigureFarAwaySavesTheCursor) {
  Frame frame = BlankFrame(0x17);
  PutText(frame, 23, 5, "  1", 0x3F);
  frame.cursor_visible = true;
  frame.cursor_row = 1;
  frame.cursor_column = 1;
  ScreenRenderer renderer({});
  VtermScreen term;
  Show(renderer, frame, term);
  for (int column = 1; column <= 12; ++column) {
    SCOPED_TRACE(::testing::Message() << "column " << column);
    frame.At(1, column) = {static_cast<uint8_t>('a' + column), 0x17};
    PutText(frame, 23, 5, std::to_string(column + 1).insert(0, column + 1 < 10 ? "  " : " "), 0x3F);
    frame.cursor_column = column + 1;
    const std::string out = Show(renderer, frame, term);
    EXPECT_LT(out.size(), 32u) << out;
    ExpectColourScreen(term, frame);
    EXPECT_EQ(term.CursorRow(), 1);
    EXPECT_EQ(term.CursorColumn(), column + 1);
  }
}

TEST(ScreenRendererTest, WritingTheLastCellNeverScrolls) {
  Frame frame = BlankFrame();
  for (int row = 0; row < kScreenRows; ++row)
    PutText(frame, row, 0, "row " + std::to_string(row), 7);
  frame.At(24, 79) = {'Z', 0x4F};
  frame.cursor_visible = true;
  frame.cursor_row = 24;
  frame.cursor_column = 79;
  ScreenRenderer renderer({});
  VtermScreen term;
  Show(renderer, frame, term);
  // The last cell again, with the one before it and the first cell of the screen.
  frame.At(24, 78) = {'Y', 0x2F};
  frame.At(24, 79) = {'W', 0x1F};
  frame.At(0, 0) = {'Q', 0x07};
  Show(renderer, frame, term);
  EXPECT_EQ(term.lines_scrolled_off(), 0);
  ExpectColourScreen(term, frame);
  EXPECT_EQ(term.CursorRow(), 24);
  EXPECT_EQ(term.CursorColumn(), 79);
}

TEST(ScreenRendererTest, ShowsTheBiosCursor) {
  struct Case {
    bool visible;
    bool block;
    int row, column;
  } cases[] = {{true, false, 0, 0}, {true, true, 10, 79},  {false, true, 3, 3},
               {true, true, 24, 0}, {true, false, 24, 79}, {false, false, 0, 0},
               {true, false, 7, 12}};
  Frame frame = BlankFrame();
  ScreenRenderer renderer({});
  VtermScreen term;
  const auto cursor = [](const Case& c) { return std::tuple(c.visible, c.block, c.row, c.column); };
  for (const Case& c : EachCase(cases, cursor)) {
    frame.cursor_visible = c.visible;
    frame.cursor_block = c.block;
    frame.cursor_row = c.row;
    frame.cursor_column = c.column;
    frame.At(c.row, 40) = {static_cast<uint8_t>('a' + c.row % 26), 0x07};  // some output too
    Show(renderer, frame, term);
    EXPECT_EQ(term.cursor_visible(), c.visible);
    if (!c.visible) continue;
    EXPECT_EQ(term.CursorRow(), c.row);
    EXPECT_EQ(term.CursorColumn(), c.column);
    EXPECT_EQ(term.cursor_shape(),
              c.block ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE);
  }
}

TEST(ScreenRendererTest, InvalidateRepaintsEverythingOnAFreshTerminal) {
  Frame frame = BlankFrame(0x17);
  PutText(frame, 0, 0, std::string(80, ' '), 0x1E);
  PutText(frame, 0, 3, "Equipment", 0x1E);
  PutText(frame, 24, 1, "Okapi Version 5.0", 0x4F);
  frame.cursor_visible = true;
  frame.cursor_block = true;
  frame.cursor_row = 2;
  frame.cursor_column = 3;
  ScreenRenderer renderer({});
  std::string out;
  renderer.Render(frame, out);
  renderer.Invalidate();
  VtermScreen term;  // e.g. the window was resized and its contents lost
  Show(renderer, frame, term);
  ExpectColourScreen(term, frame);
  EXPECT_EQ(term.CursorRow(), 2);
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
}

TEST(ScreenRendererTest, BlankRunsAreErasedInTheirBackground) {
  Frame frame = BlankFrame(0x1E);  // the whole screen blue: erased, not written
  ScreenRenderer renderer({});
  VtermScreen term;
  const std::string out = Show(renderer, frame, term);
  EXPECT_LT(out.size(), 25u * 20);
  ExpectColourScreen(term, frame);
  // A long blank run inside a row, in another colour.
  PutText(frame, 5, 10, std::string(30, ' '), 0x40);
  Show(renderer, frame, term);
  ExpectColourScreen(term, frame);
}

// Many rounds of random changes, each sent as a diff: the emulator must always show the frame.
void RandomRounds(RendererOptions options, uint32_t seed) {
  std::mt19937 random(seed);
  auto next = [&](int n) { return static_cast<int>(random() % n); };
  Frame frame = BlankFrame();
  ScreenRenderer renderer(options);
  VtermScreen term;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const int changes = next(4) == 0 ? 400 : next(12);
    for (int i = 0; i < changes; ++i) {
      const int row = next(kScreenRows);
      const int column = next(kScreenColumns);
      const uint8_t attribute = static_cast<uint8_t>(next(3) == 0 ? next(256) : 0x1E);
      const int length = next(3) == 0 ? next(80 - column) + 1 : 1;
      const bool blanks = next(2) == 0;
      for (int k = 0; k < length; ++k) {
        frame.At(row, column + k) = {static_cast<uint8_t>(blanks ? ' ' : next(256)), attribute};
      }
    }
    frame.cursor_visible = next(2) == 0;
    frame.cursor_block = next(2) == 0;
    frame.cursor_row = next(kScreenRows);
    frame.cursor_column = next(kScreenColumns);
    if (next(2) == 0) {  // typed: a character, and the cursor after it
      frame.cursor_column = next(kScreenColumns - 1);
      frame.At(frame.cursor_row, frame.cursor_column++) = {static_cast<uint8_t>(next(256)),
                                                           static_cast<uint8_t>(next(256))};
    }
    Show(renderer, frame, term);
    if (options.monochrome) continue;
    ExpectColourScreen(term, frame);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(term.lines_scrolled_off(), 0);
    EXPECT_EQ(term.cursor_visible(), frame.cursor_visible);
    if (frame.cursor_visible) {
      EXPECT_EQ(term.CursorRow(), frame.cursor_row);
      EXPECT_EQ(term.CursorColumn(), frame.cursor_column);
      EXPECT_EQ(term.cursor_shape(), frame.cursor_block ? VTERM_PROP_CURSORSHAPE_BLOCK
                                                        : VTERM_PROP_CURSORSHAPE_UNDERLINE);
    }
  }
}

TEST(ScreenRendererTest, RandomUpdatesKeepTheTerminalInStep) {
  RandomRounds({}, 1);
}

TEST(ScreenRendererTest, RandomUpdatesWithoutEraseKeepTheTerminalInStep) {
  RandomRounds({.erase_blanks = false}, 2);
}

TEST(ScreenRendererTest, WithoutEraseNoEraseSequenceIsSent) {
  Frame frame = BlankFrame(0x1E);
  ScreenRenderer renderer({.erase_blanks = false});
  std::string out;
  renderer.Render(frame, out);
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(out.find('X'), std::string::npos);
}

}  // namespace
}  // namespace okapi::platform::host
