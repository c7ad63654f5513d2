/*
 * Exercises Screen's text-mode routines against a fake machine whose video memory, BIOS data area,
 * status port and mouse driver can all be inspected. Each ScreenTest builds a DisplayAdapter
 * probe, a Mouse and a Screen over the same fake and starts the mouse with its pointer shown, so a
 * show counter of 0 is the baseline. Tests cover where text lands (the BIOS column count, the
 * active page versus page 0, wrapping, clipping to the 32 KB text area), attribute 255 keeping
 * existing attributes, box styles, and save and restore buffers. For every routine they also cover
 * adapter probing, the retrace wait on a CGA and pointer hiding.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::ui {
namespace {

namespace bda = platform::bda;
using platform::FakeMachine;
using platform::Linear;
using test_support::EachCase;

// Counts both halves of the interrupt flag, so a test can see every disable matched.
class CountingMachine : public FakeMachine {
 public:
  // Only enables are counted here; the base fake already counts disables in interrupts_disabled,
  // and the retrace tests compare the two totals.
  void EnableInterrupts() override { ++interrupts_enabled; }
  uint64_t interrupts_enabled = 0;
};

class ScreenTest : public testing::Test {
 protected:
  // Every test begins with the driver reset and the pointer shown once, leaving its show counter
  // at 0.
  ScreenTest() { StartMouse(); }

  void StartMouse() {
    int16_t result = 0;
    mouse.MouseReset(result);
    mouse.MouseShow();
  }

  // Reboot applies the new adapter config, and starting the mouse again afterwards keeps the
  // shown-pointer baseline that the routine tests assert.
  void UseAdapter(platform::AdapterConfig config) {
    fake.video.config = config;
    fake.Reboot();
    StartMouse();
  }

  // A CGA here is an adapter with neither display-combination support nor an EGA BIOS, the case
  // where the routines wait for retrace on port 0x3DA.
  void UseCga() {
    platform::AdapterConfig cga;
    cga.dcc_supported = false;
    cga.ega_bios = false;
    UseAdapter(cga);
  }

  // Each page starts 0x1000 bytes after the one before, so page 1 starts at 0x1000; both the page
  // number and its start are written.
  void SetActivePage(uint8_t page) {
    fake.memory.Byte(Linear(bda::kSegment, bda::kActivePage)) = page;
    fake.memory.SetWord(Linear(bda::kSegment, bda::kPageStart),
                        static_cast<uint16_t>(page * 0x1000));
  }

  // Packs the character into the low byte and the attribute into the high byte, so a blank cell
  // with attribute 7 reads 0x0720.
  uint16_t CellWord(int row, int col, int page = 0) {
    return static_cast<uint16_t>(fake.CharAt(row, col, page) | (fake.AttrAt(row, col, page) << 8));
  }

  CountingMachine fake;
  probes::DisplayAdapter adapter{fake};
  Mouse mouse{fake};
  Screen screen{fake, adapter, mouse};
};

TEST_F(ScreenTest, PrintAtWritesOneRunThatWrapsToTheNextRow) {
  // 81 characters from (1, 1) fill the 80 columns of row 1 and put the last one at (2, 1); the
  // next cell stays blank.
  const std::string text = std::string(80, 'a') + "Z";
  screen.PrintAt(text, 1, 1, 0x1E);
  EXPECT_EQ(fake.RowText(1), std::string(80, 'a'));
  EXPECT_EQ(fake.CharAt(2, 1), 'Z');
  EXPECT_EQ(fake.AttrAt(2, 1), 0x1E);
  EXPECT_EQ(fake.AttrAt(1, 80), 0x1E);
  EXPECT_EQ(CellWord(2, 2), 0x0720);
}

TEST_F(ScreenTest, PrintAtFollowsTheBiosColumnCount) {
  fake.memory.SetWord(Linear(bda::kSegment, bda::kColumns), 40);
  // Offset is (row - 1) x columns x 2 + (col - 1) x 2, so (2, 40) gives 80 + 78 = 158, and the
  // next character wraps to 160, which is row 3, column 1.
  screen.PrintAt("ab", 2, 40, 0x07);
  EXPECT_EQ(fake.memory.Byte(Linear(0xB800, 158)), 'a');  // (2, 40) on a 40-column screen
  EXPECT_EQ(fake.memory.Byte(Linear(0xB800, 160)), 'b');  // (3, 1)
}

TEST_F(ScreenTest, PrintAtOfAnEmptyTextWritesNothing) {
  UseCga();
  // An empty run stores nothing, so even on a CGA no retrace wait happens and interrupts are never
  // disabled.
  screen.PrintAt("", 5, 5, 0x70);
  EXPECT_EQ(CellWord(5, 5), 0x0720);
  EXPECT_EQ(fake.interrupts_disabled, 0u);
}

TEST_F(ScreenTest, Attribute255KeepsTheScreensAttributes) {
  screen.PrintAt("....", 3, 10, 0x1E);
  screen.PrintAt("..", 3, 14, 0x4F);
  // Attribute 255 writes characters only, so the six cells keep the 0x1E and 0x4F they had.
  screen.PrintAt("abcdef", 3, 10, 255);
  EXPECT_EQ(fake.Text(3, 10, 6), "abcdef");
  for (int col = 10; col < 14; ++col) EXPECT_EQ(fake.AttrAt(3, col), 0x1E) << col;
  EXPECT_EQ(fake.AttrAt(3, 14), 0x4F);
  EXPECT_EQ(fake.AttrAt(3, 15), 0x4F);

  // ClearRect with 255 blanks the characters of columns 11 to 14 and keeps their attributes.
  screen.ClearRect(3, 11, 3, 14, 255);
  EXPECT_EQ(fake.Text(3, 10, 6), "a    f");
  EXPECT_EQ(fake.AttrAt(3, 11), 0x1E);
  EXPECT_EQ(fake.AttrAt(3, 14), 0x4F);
}

TEST_F(ScreenTest, ClearRectBlanksOnlyTheRectangle) {
  for (int row = 1; row <= 6; ++row) screen.PrintAt(std::string(80, 'x'), row, 1, 0x07);
  // Bounds are inclusive: rows 2 to 5 and columns 3 to 7 turn blank with 0x30, while columns 1, 2,
  // 8 and 9 keep their x.
  screen.ClearRect(2, 3, 5, 7, 0x30);
  for (int row = 1; row <= 6; ++row) {
    for (int col = 1; col <= 9; ++col) {
      const bool inside = row >= 2 && row <= 5 && col >= 3 && col <= 7;
      EXPECT_EQ(CellWord(row, col), inside ? 0x3020 : 0x0778) << row << "," << col;
    }
  }
}

TEST_F(ScreenTest, FillAttrChangesAttributesAndKeepsCharacters) {
  screen.PrintAt("hello", 4, 1, 0x07);
  screen.FillAttr(4, 2, 4, 4, 0x70);
  EXPECT_EQ(fake.Text(4, 1, 5), "hello");
  EXPECT_EQ(fake.AttrAt(4, 1), 0x07);
  EXPECT_EQ(fake.AttrAt(4, 2), 0x70);
  EXPECT_EQ(fake.AttrAt(4, 4), 0x70);
  EXPECT_EQ(fake.AttrAt(4, 5), 0x07);
}

TEST_F(ScreenTest, PrintAtCursorStartsAtTheCursorAndLeavesItThere) {
  // Cursor positions are zero-based: page 0, row 6, column 78 is screen position (7, 79).
  fake.video.SetCursorPosition(0, 6, 78);  // (7, 79)
  screen.PrintAtCursor("abc", 0x0F);
  EXPECT_EQ(fake.Text(7, 79, 2), "ab");
  EXPECT_EQ(fake.CharAt(8, 1), 'c');
  EXPECT_EQ(fake.AttrAt(8, 1), 0x0F);
  const auto cursor = fake.video.GetCursor(0);
  // The cursor is only read, not moved: after three characters it is still at the starting
  // zero-based (6, 78).
  EXPECT_EQ(cursor.dh_row, 6);
  EXPECT_EQ(cursor.dl_column, 78);
}

TEST_F(ScreenTest, DrawBoxStyle2DrawsTheFrameAndLeavesTheInsideAlone) {
  for (int row = 10; row <= 15; ++row) screen.PrintAt(std::string(80, '.'), row, 1, 0x07);
  // Corners take the four corner codes, rows 11 and 14 the horizontal code between them and
  // columns 29 and 55 the vertical code between them; only these frame cells get 0x1F.
  screen.DrawBox(11, 29, 14, 55, 2, 0x1F);
  for (int row = 10; row <= 15; ++row) {
    for (int col = 28; col <= 56; ++col) {
      const bool top = row == 11, bottom = row == 14, left = col == 29, right = col == 55;
      const bool on_frame = (top || bottom) && col >= 29 && col <= 55;
      const bool on_side = (left || right) && row > 11 && row < 14;
      uint8_t expected = '.';
      if (top && left) {
        expected = 201;
      } else if (top && right) {
        expected = 187;
      } else if (bottom && left) {
        expected = 200;
      } else if (bottom && right) {
        expected = 188;
      } else if (on_frame) {
        expected = 205;
      } else if (on_side) {
        expected = 186;
      }
      EXPECT_EQ(fake.CharAt(row, col), expected) << row << "," << col;
      EXPECT_EQ(fake.AttrAt(row, col), (on_frame || on_side) ? 0x1F : 0x07) << row << "," << col;
    }
  }
}

struct BoxStyleCase {
  int16_t style;
  uint8_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};

class BoxStyleTest : public ScreenTest, public testing::WithParamInterface<BoxStyleCase> {};

TEST_P(BoxStyleTest, UsesTheStylesSixCharacters) {
  const BoxStyleCase& c = GetParam();
  screen.DrawBox(2, 2, 5, 6, c.style, 0x07);
  EXPECT_EQ(fake.CharAt(2, 2), c.top_left);
  EXPECT_EQ(fake.CharAt(2, 6), c.top_right);
  EXPECT_EQ(fake.CharAt(5, 2), c.bottom_left);
  EXPECT_EQ(fake.CharAt(5, 6), c.bottom_right);
  for (int col = 3; col <= 5; ++col) {
    EXPECT_EQ(fake.CharAt(2, col), c.horizontal);
    EXPECT_EQ(fake.CharAt(5, col), c.horizontal);
  }
  for (int row = 3; row <= 4; ++row) {
    EXPECT_EQ(fake.CharAt(row, 2), c.vertical);
    EXPECT_EQ(fake.CharAt(row, 6), c.vertical);
  }
}

// Styles 1 to 4 each have their own six characters; any other style, here 177, 0 and 5, draws
// every part with the style value itself.
INSTANTIATE_TEST_SUITE_P(Styles, BoxStyleTest,
                         testing::Values(BoxStyleCase{1, 196, 179, 218, 191, 192, 217},
                                         BoxStyleCase{2, 205, 186, 201, 187, 200, 188},
                                         BoxStyleCase{3, 205, 179, 213, 184, 212, 190},
                                         BoxStyleCase{4, 196, 186, 214, 183, 211, 189},
                                         BoxStyleCase{177, 177, 177, 177, 177, 177, 177},
                                         BoxStyleCase{0, 0, 0, 0, 0, 0, 0},
                                         BoxStyleCase{5, 5, 5, 5, 5, 5, 5}));

TEST_F(ScreenTest, DrawBoxWithAttribute255DrawsCharactersOnly) {
  screen.ClearRect(1, 1, 4, 4, 0x4E);
  // Attribute 255 keeps the 0x4E left by ClearRect, so each cell word is 0x4E00 plus the style-1
  // character.
  screen.DrawBox(1, 1, 4, 4, 1, 255);
  EXPECT_EQ(CellWord(1, 1), 0x4E00 | 218);
  EXPECT_EQ(CellWord(2, 4), 0x4E00 | 179);
  EXPECT_EQ(CellWord(4, 4), 0x4E00 | 217);
}

TEST_F(ScreenTest, SaveAndRestoreCopyWholeCellsRowByRow) {
  screen.PrintAt("ab", 2, 5, 0x11);
  screen.PrintAt("cd", 3, 5, 0x22);
  // CellCount(2, 5, 3, 6) is 2 rows x 2 columns = 4.
  std::vector<int16_t> buffer(CellCount(2, 5, 3, 6));
  ASSERT_EQ(buffer.size(), 4u);
  screen.ScreenSave(2, 5, 3, 6, buffer);
  // The buffer runs row by row, each entry attribute << 8 | character, so 0x1161 is 'a' with 0x11.
  EXPECT_EQ(buffer, (std::vector<int16_t>{0x1161, 0x1162, 0x2263, 0x2264}));

  screen.ClearRect(1, 1, 5, 10, 0x70);
  screen.ScreenRestore(2, 5, 3, 6, buffer);
  EXPECT_EQ(fake.Text(2, 5, 2), "ab");
  EXPECT_EQ(fake.Text(3, 5, 2), "cd");
  EXPECT_EQ(fake.AttrAt(2, 5), 0x11);
  EXPECT_EQ(fake.AttrAt(3, 6), 0x22);
  // Only the four cells come back.
  EXPECT_EQ(CellWord(2, 4), 0x7020);
  EXPECT_EQ(CellWord(2, 7), 0x7020);
  EXPECT_EQ(CellWord(1, 5), 0x7020);
  EXPECT_EQ(CellWord(4, 5), 0x7020);
}

TEST_F(ScreenTest, SaveAndRestoreStayInsideAShortBuffer) {
  screen.PrintAt("abc", 1, 1, 0x07);
  screen.PrintAt("def", 2, 1, 0x07);
  std::vector<int16_t> storage(6, -7);
  // The rectangle has 2 x 3 = 6 cells but the span holds 4, so only the first four are saved and
  // the last two entries keep -7.
  screen.ScreenSave(1, 1, 2, 3, std::span<int16_t>(storage).first(4));
  EXPECT_EQ(storage, (std::vector<int16_t>{0x0761, 0x0762, 0x0763, 0x0764, -7, -7}));

  screen.ClearRect(1, 1, 2, 3, 0x07);
  screen.ScreenRestore(1, 1, 2, 3, std::span<const int16_t>(storage).first(4));
  EXPECT_EQ(fake.Text(1, 1, 3), "abc");
  // Restore also stops after four cells, so row 2 gets only 'd' and its last two cells stay blank.
  EXPECT_EQ(fake.Text(2, 1, 3), "d  ");
}

TEST(CellCountTest, MultipliesRowAndColumnCountsAs8BitValues) {
  struct Case {
    int16_t r1, c1, r2, c2, expected;
  };
  // Row and column counts are cut to 8 bits before multiplying and the product to a signed 16
  // bits: 300 columns count as 300 - 256 = 44, and 255 x 255 = 65025 wraps to -511.
  const Case cases[] = {
      {2, 5, 3, 6, 4},
      {1, 1, 25, 80, 2000},
      {7, 7, 7, 7, 1},
      {1, 1, 1, 256, 0},    // 256 columns count as 0
      {1, 1, 2, 300, 88},   // 300 columns count as 44
      {1, 1, 257, 10, 10},  // 257 rows count as 1
      {1, 1, 255, 255, static_cast<int16_t>(65025 - 65536)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellCount(c.r1, c.c1, c.r2, c.c2), c.expected)
        << c.r1 << "," << c.c1 << "-" << c.r2 << "," << c.c2;
  }
}

TEST(SplitAttrTest, SplitsForegroundWithBlinkAndBackground) {
  struct Case {
    int16_t attr, fg, bg;
  };
  // fg is the low nibble plus 16 when bit 7 is set and bg is bits 4 to 6, so 207 = 0xCF gives 15 +
  // 16 = 31 and 4.
  const Case cases[] = {{79, 15, 4}, {207, 31, 4}, {30, 14, 1}, {7, 7, 0}, {0, 0, 0}, {255, 31, 7}};
  for (const Case& c : EachCase(cases, &Case::attr)) {
    int16_t fg = -1, bg = -1;
    SplitAttr(c.attr, fg, bg);
    EXPECT_EQ(fg, c.fg);
    EXPECT_EQ(bg, c.bg);
  }
}

TEST_F(ScreenTest, VideoStateReadsTheBios) {
  fake.memory.Byte(Linear(bda::kSegment, bda::kRowsMinusOne)) = 42;
  int16_t mode = 0, page = -1, page_size = 0, rows = 0, columns = 0;
  screen.VideoState(mode, page, page_size, rows, columns);
  // Mode, page, page size and columns come from the fake's boot values; rows is the BIOS
  // rows-minus-one byte plus one, 42 + 1 = 43.
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(page_size, 0x1000);
  EXPECT_EQ(rows, 43);
  EXPECT_EQ(columns, 80);

  // Without an EGA-class BIOS the rows byte is not kept, and the screen has 25 rows.
  fake.video.config.ega_bios = false;
  screen.VideoState(mode, page, page_size, rows, columns);
  EXPECT_EQ(rows, 25);
}

// Which routines address the active page and which page 0.
struct PageCase {
  const char* name;
  bool active;
  std::function<void(Screen&)> write;
};

class PageTest : public ScreenTest, public testing::WithParamInterface<PageCase> {};

TEST_P(PageTest, WritesOnItsPage) {
  SetActivePage(1);
  // Page 1's cursor at zero-based (2, 3) is (3, 4); page 0's cursor goes to the origin, so a
  // routine that used it would write elsewhere.
  fake.video.SetCursorPosition(1, 2, 3);  // cursor of page 1 at (3, 4)
  fake.video.SetCursorPosition(0, 0, 0);
  GetParam().write(screen);
  // Routines marked active must write page 1 and leave page 0 blank at (3, 4); the others must do
  // the reverse.
  const int written = GetParam().active ? 1 : 0;
  EXPECT_EQ(fake.CharAt(3, 4, written), 'Q');
  EXPECT_EQ(fake.AttrAt(3, 4, written), 0x5A);
  EXPECT_EQ(CellWord(3, 4, 1 - written), 0x0720);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, PageTest,
    testing::Values(PageCase{"PrintAt", false, [](Screen& s) { s.PrintAt("Q", 3, 4, 0x5A); }},
                    PageCase{"PrintAtCursor", true, [](Screen& s) { s.PrintAtCursor("Q", 0x5A); }},
                    PageCase{"ClearRectDrawBox", false,
                             [](Screen& s) {
                               s.ClearRect(3, 4, 3, 4, 0x5A);
                               // Style 'Q' is outside 1 to 4, so every frame character is Q, and
                               // attribute 255 keeps the 0x5A that ClearRect set at (3, 4).
                               s.DrawBox(3, 4, 5, 6, 'Q', 255);
                             }},
                    PageCase{"FillAttr", true,
                             [](Screen& s) {
                               // The character first goes onto the active page through the cursor,
                               // and FillAttr then gives it 0x5A there.
                               s.PrintAtCursor("Q", 0x07);
                               s.FillAttr(3, 4, 3, 4, 0x5A);
                             }},
                    PageCase{"SaveRestore", true,
                             [](Screen& s) {
                               // 0x5A51 is attribute 0x5A with 'Q'; restoring, saving into a fresh
                               // buffer and restoring again leaves Q only if save and restore use
                               // the same page.
                               const int16_t cell[] = {0x5A51};
                               s.ScreenRestore(3, 4, 3, 4, cell);
                               int16_t copy[1] = {0};
                               s.ScreenSave(3, 4, 3, 4, copy);
                               s.ScreenRestore(3, 4, 3, 4, copy);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, SaveReadsFromTheActivePage) {
  SetActivePage(2);
  // Page 2 starts at 0x2000, row 2 adds 160 bytes and column 2 adds 2.
  fake.memory.SetWord(Linear(0xB800, 0x2000 + 160 + 2), 0x3F41);  // (2, 2) of page 2
  int16_t cell[1] = {0};
  screen.ScreenSave(2, 2, 2, 2, cell);
  EXPECT_EQ(cell[0], 0x3F41);
}

// Every routine that touches video memory, with the number of bytes or words it stores or reads
// and whether it hides the mouse pointer meanwhile.
struct RoutineCase {
  const char* name;
  std::function<void(Screen&)> run;
  uint64_t units;
  bool hides_pointer;
};

// Units: PrintAt counts one per character, FillAttr and ClearRect one per rectangle cell (2 x 3 =
// 6, 2 x 2 = 4), and DrawBox one per frame cell, a 3 x 4 frame having 4 + 4 + 2 = 10.
const RoutineCase kRoutines[] = {
    {"PrintAt", [](Screen& s) { s.PrintAt("abc", 1, 1, 0x07); }, 3, false},
    {"PrintAtKeepAttr", [](Screen& s) { s.PrintAt("abc", 1, 1, 255); }, 3, false},
    {"PrintAtCursor", [](Screen& s) { s.PrintAtCursor("abcd", 0x07); }, 4, true},
    {"FillAttr", [](Screen& s) { s.FillAttr(1, 1, 2, 3, 0x70); }, 6, true},
    {"ClearRect", [](Screen& s) { s.ClearRect(1, 1, 2, 2, 0x07); }, 4, false},
    {"DrawBox", [](Screen& s) { s.DrawBox(1, 1, 3, 4, 1, 0x07); }, 10, false},
    {"ScreenSave",
     [](Screen& s) {
       int16_t b[4];
       s.ScreenSave(1, 1, 2, 2, b);
     },
     4, true},
    {"ScreenRestore",
     [](Screen& s) {
       const int16_t b[4] = {0x0741, 0x0742, 0x0743, 0x0744};
       s.ScreenRestore(1, 1, 2, 2, b);
     },
     4, true},
    {"PokeByte", [](Screen& s) { s.PokeByte('x', 0); }, 1, false},
    {"PokeCell", [](Screen& s) { s.PokeCell(0x0778, 0); }, 1, false},
};

class RoutineTest : public ScreenTest, public testing::WithParamInterface<RoutineCase> {};

TEST_P(RoutineTest, ProbesTheAdapterFirstAndWritesTheMonochromeSegment) {
  platform::AdapterConfig mono;
  mono.crtc_low = 0xB4;
  mono.dcc_supported = false;
  mono.ega_bios = false;
  UseAdapter(mono);
  // The colour segment holds what the first boot left there; it must stay so.
  const std::vector<uint8_t> colour_before(&fake.memory.Byte(Linear(0xB800, 0)),
                                           &fake.memory.Byte(Linear(0xB800, 0)) + 0x8000);
  // VideoSegment is 0 until a routine runs, so the adapter is probed on first use; afterwards the
  // monochrome segment 0xB000 is the one chosen.
  ASSERT_EQ(adapter.VideoSegment, 0);
  GetParam().run(screen);
  EXPECT_EQ(adapter.VideoSegment, 0xB000);
  EXPECT_EQ(std::vector<uint8_t>(&fake.memory.Byte(Linear(0xB800, 0)),
                                 &fake.memory.Byte(Linear(0xB800, 0)) + 0x8000),
            colour_before);
}

TEST_P(RoutineTest, WaitsForARetraceBeforeEveryUnitOnACga) {
  UseCga();
  GetParam().run(screen);
  EXPECT_EQ(adapter.RetracePort, 0x3DA);
  // The status port toggles on every read: one read finds the display active, the next one the
  // retrace.
  EXPECT_EQ(fake.interrupts_disabled, GetParam().units);
  EXPECT_EQ(fake.interrupts_enabled, GetParam().units);
  EXPECT_EQ(fake.port_reads[0x3DA], 2 * GetParam().units);
}

TEST_P(RoutineTest, NeverWaitsOnOtherAdapters) {
  GetParam().run(screen);
  // With the default adapter no retrace port is chosen and the CGA status port is never read.
  EXPECT_EQ(adapter.RetracePort, 0);
  EXPECT_EQ(fake.interrupts_disabled, 0u);
  EXPECT_EQ(fake.port_reads.count(0x3DA), 0u);
}

TEST_P(RoutineTest, HidesThePointerOnlyWhereItSaysAndKeepsTheCounterBalanced) {
  UseCga();
  // The status port is read right before each store: it sees the pointer state at that moment.
  std::vector<int> counters;
  // Returning reads & 1 keeps the default alternation, so each wait still ends after two reads
  // while the counter is recorded at every read.
  fake.port_answers[0x3DA] = [this, &counters](uint64_t reads) -> uint8_t {
    counters.push_back(fake.mouse.show_counter());
    return static_cast<uint8_t>(reads & 1);
  };
  ASSERT_EQ(fake.mouse.show_counter(), 0);
  GetParam().run(screen);
  ASSERT_FALSE(counters.empty());
  // Routines marked hides_pointer store with the counter at -1 and the others with it at 0;
  // afterwards it is back at 0 either way.
  for (int counter : counters) EXPECT_EQ(counter, GetParam().hides_pointer ? -1 : 0);
  EXPECT_EQ(fake.mouse.show_counter(), 0);

  // A pointer the caller has hidden stays hidden.
  mouse.MouseHide();
  GetParam().run(screen);
  // Hide and show nest on the counter, so a routine's own hide and show take it from -1 to -2 and
  // back instead of showing the pointer.
  EXPECT_EQ(fake.mouse.show_counter(), -1);
}

INSTANTIATE_TEST_SUITE_P(All, RoutineTest, testing::ValuesIn(kRoutines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, RetraceWaitStoresOnlyAfterTheRetraceBeginsWithInterruptsOff) {
  UseCga();
  // Per store: two reads during the retrace still running, two with the display active, then
  // the new retrace.
  struct Read {
    uint64_t disabled;
    uint16_t cell;
  };
  std::vector<Read> reads;
  fake.port_answers[0x3DA] = [this, &reads](uint64_t n) -> uint8_t {
    reads.push_back({fake.interrupts_disabled, CellWord(1, 1)});
    // Reads 0 and 1 see the retrace still running, 2 and 3 the display active and 4 the next
    // retrace, so one store takes five reads.
    const uint8_t pattern[] = {1, 1, 0, 0, 1};
    return pattern[n % 5];
  };
  screen.PokeCell(0x1E41, 0);
  ASSERT_EQ(reads.size(), 5u);
  EXPECT_EQ(reads[2].disabled, 0u);  // the display became active with interrupts still on
  EXPECT_EQ(reads[3].disabled, 1u);  // then interrupts off while waiting for the retrace
  EXPECT_EQ(reads[4].cell, 0x0720);  // nothing stored before the retrace began
  EXPECT_EQ(CellWord(1, 1), 0x1E41);
  // The single store is bracketed by one disable and one enable.
  EXPECT_EQ(fake.interrupts_enabled, 1u);
}

TEST_F(ScreenTest, StoresNeverLeaveTheTextArea) {
  platform::AdapterConfig mono;
  mono.crtc_low = 0xB4;
  UseAdapter(mono);
  // With a monochrome adapter the text area is offsets 0 to 0x7FFF of 0xB000; the colour segment
  // starts right after it at offset 0x8000, and the word below 0xB000 sits just before it.
  const uint32_t colour = Linear(0xB800, 0);
  fake.memory.SetWord(colour, 0xBEEF);
  const uint32_t below = Linear(0xB000, 0) - 2;
  fake.memory.SetWord(below, 0xCAFE);

  // Offsets 0x8000 and 0xFFFF lie past the 32 KB area, so both stores are dropped.
  screen.PokeCell(0x0741, 0x8000);
  screen.PokeByte('B', 0xFFFF);
  // Row 204 starts at 203 x 160 = 0x7EE0, so 200 characters would run past 0x8000; the part beyond
  // is dropped.
  screen.PrintAt(std::string(200, 'C'), 204, 1, 0x07);  // runs past the end of the 32 KB
  screen.ClearRect(200, 1, 250, 80, 0x07);
  // Row 0, column 80 is offset -2, so 'D' falls before the segment and is dropped, while 'E' lands
  // at offset 0, which is (1, 1).
  screen.PrintAt("DE", 0, 80, 0x07);  // starts just before the segment
  EXPECT_EQ(fake.memory.Word(colour), 0xBEEF);
  EXPECT_EQ(fake.memory.Word(below), 0xCAFE);
  // 0x7FFE is the last cell in the area; ClearRect reached it and blanked the C that PrintAt had
  // stored there.
  EXPECT_EQ(fake.memory.Byte(Linear(0xB000, 0x7FFE)), ' ');
  EXPECT_EQ(fake.CharAt(1, 1), 'E');
}

}  // namespace
}  // namespace okapi::ui
