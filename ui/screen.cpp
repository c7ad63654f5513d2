/*
 * Writes characters, attributes, blanks, frames and saved cells straight into the adapter's text
 * video segment. Every public method first makes sure the adapter has been probed, then builds a
 * Layout from the BIOS mode and page size to turn a 1-based row and column into a byte offset. All
 * access goes through StoreByte, StoreWord or LoadWord, which drop anything outside the 32 KB text
 * area and wait for retrace when the adapter has a retrace port. The methods working on the active
 * page hide the mouse pointer while they touch memory. The methods using page 0 or a numbered page
 * do not hide it.
 */
#include "ui/screen.h"

#include <array>

#include "platform/bios_data_area.h"

namespace okapi::ui {

namespace {

// Stores never leave the 32 KB text area of the video segment, whatever the coordinates.
constexpr int32_t kTextAreaBytes = 0x8000;
// As an attribute it means "write the character only". As a page number in NumberedPageLayout it
// means the active page.
constexpr uint8_t kKeepAttributes = 255;
constexpr uint8_t kBlank = ' ';
// When GetEgaInfo leaves BL at this value, no EGA or VGA answered, so the BIOS row count is not
// used.
constexpr uint8_t kEgaInfoUnanswered = 0x10;

// The whole access must fit. With size 2, offset 0x7FFE passes but 0x7FFF is refused, as is any
// negative offset.
bool InTextArea(int32_t offset, int32_t size) {
  return offset >= 0 && offset + size <= kTextAreaBytes;
}

bool KeepsAttributes(int16_t attr) {
  return static_cast<uint8_t>(attr) == kKeepAttributes;
}

// Frame characters: horizontal, vertical, top-left, top-right, bottom-left, bottom-right.
struct BoxChars {
  uint8_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};

// Styles 1 to 4 pick a frame set. Any other value uses its low byte as every frame character, so
// style 42 draws the whole frame in '*'.
BoxChars BoxStyleChars(int16_t style) {
  static constexpr std::array<BoxChars, 4> kStyles{{
      {196, 179, 218, 191, 192, 217},  // single
      {205, 186, 201, 187, 200, 188},  // double
      {205, 179, 213, 184, 212, 190},  // double horizontal, single vertical
      {196, 186, 214, 183, 211, 189},  // single horizontal, double vertical
  }};
  if (style >= 1 && style <= 4) return kStyles[style - 1];
  const auto c = static_cast<uint8_t>(style);
  return {c, c, c, c, c, c};
}

}  // namespace

// Page 0 starts at offset 0. The active page starts at its BIOS page number times the BIOS page
// size. With 80 columns a row is 160 bytes, so cell (3, 5) of page 0 is at 2 * 160 + 8 = 328.
Screen::Layout Screen::PageLayout(bool active_page) {
  const auto mode = machine_.video.GetMode();
  int32_t page_offset = 0;
  if (active_page) {
    page_offset = static_cast<int32_t>(mode.bh_page) *
                  machine_.memory.PeekWord(platform::bda::kSegment, platform::bda::kPageSize);
  }
  return {page_offset, 2 * static_cast<int32_t>(mode.ah_columns)};
}

// Probing runs only while VideoSegment is still 0.
void Screen::EnsureAdapter() {
  if (adapter_.VideoSegment == 0) adapter_.AdapterType();
}

// On a CGA a store while the display is being drawn shows as snow: wait until the display is
// active, then for the start of the next horizontal retrace, with interrupts off from there.
void Screen::WaitForRetrace() {
  const uint16_t port = adapter_.RetracePort;
  while ((machine_.In(port) & 1) != 0) {
  }
  // Interrupts go off before the wait for retrace, so the single store that follows lands inside
  // the short retrace window. The caller turns them back on right after the store.
  machine_.DisableInterrupts();
  while ((machine_.In(port) & 1) == 0) {
  }
}

void Screen::StoreByte(int32_t offset, uint8_t value) {
  if (!InTextArea(offset, 1)) return;
  // An offset outside the area returns before any wait, so interrupts are never left disabled. A
  // RetracePort of 0 skips the wait entirely.
  if (adapter_.RetracePort != 0) WaitForRetrace();
  machine_.memory.Poke(adapter_.VideoSegment, static_cast<uint16_t>(offset), value);
  if (adapter_.RetracePort != 0) machine_.EnableInterrupts();
}

void Screen::StoreWord(int32_t offset, uint16_t value) {
  if (!InTextArea(offset, 2)) return;
  if (adapter_.RetracePort != 0) WaitForRetrace();
  machine_.memory.PokeWord(adapter_.VideoSegment, static_cast<uint16_t>(offset), value);
  if (adapter_.RetracePort != 0) machine_.EnableInterrupts();
}

// On refusal, value is left as the caller set it, which is why callers preset it to 0.
bool Screen::LoadWord(int32_t offset, uint16_t& value) {
  if (!InTextArea(offset, 2)) return false;
  if (adapter_.RetracePort != 0) WaitForRetrace();
  value = machine_.memory.PeekWord(adapter_.VideoSegment, static_cast<uint16_t>(offset));
  if (adapter_.RetracePort != 0) machine_.EnableInterrupts();
  return true;
}

// The character sits at the even offset and the attribute at the next byte. With attr 255 only the
// character byte changes.
void Screen::Put(int32_t offset, uint8_t character, int16_t attr) {
  if (KeepsAttributes(attr)) {
    StoreByte(offset, character);
  } else {
    StoreWord(offset, static_cast<uint16_t>((static_cast<uint8_t>(attr) << 8) | character));
  }
}

// A text is one run of consecutive cells: past the end of a row it goes on in the next row.
void Screen::WriteRun(int32_t start, std::string_view text, int16_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The only limit is the 32 KB edge, so a long text may run into the next page.
    Put(start + 2 * static_cast<int32_t>(i), static_cast<uint8_t>(text[i]), attr);
  }
}

// Always page 0, and the mouse pointer stays shown.
void Screen::PrintAt(std::string_view text, int16_t row, int16_t col, int16_t attr) {
  EnsureAdapter();
  WriteRun(PageLayout(false).Cell(row, col), text, attr);
}

void Screen::PrintAtCursor(std::string_view text, int16_t attr) {
  EnsureAdapter();
  const Layout layout = PageLayout(true);
  const auto cursor = machine_.video.GetCursor(machine_.video.GetMode().bh_page);
  mouse_.MouseHide();
  // The BIOS cursor is 0-based, hence the +1 to fit the 1-based Layout.
  WriteRun(layout.Cell(cursor.dh_row + 1, cursor.dl_column + 1), text, attr);
  mouse_.MouseShow();
}

// Only the attribute byte at offset + 1 is written. Here 255 is stored like any other attribute.
void Screen::FillAttr(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t attr) {
  EnsureAdapter();
  const Layout layout = PageLayout(true);
  mouse_.MouseHide();
  for (int32_t row = r1; row <= r2; ++row) {
    for (int32_t col = c1; col <= c2; ++col) {
      StoreByte(layout.Cell(row, col) + 1, static_cast<uint8_t>(attr));
    }
  }
  mouse_.MouseShow();
}

void Screen::ClearRect(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t attr) {
  EnsureAdapter();
  const Layout layout = PageLayout(false);
  for (int32_t row = r1; row <= r2; ++row) {
    for (int32_t col = c1; col <= c2; ++col) Put(layout.Cell(row, col), kBlank, attr);
  }
}

void Screen::DrawBox(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t style, int16_t attr) {
  EnsureAdapter();
  const Layout layout = PageLayout(false);
  const BoxChars chars = BoxStyleChars(style);
  auto put = [&](int32_t row, int32_t col, uint8_t character) {
    Put(layout.Cell(row, col), character, attr);
  };
  auto edge = [&](int32_t row, uint8_t left, uint8_t right) {
    put(row, c1, left);
    for (int32_t col = c1 + 1; col < c2; ++col) put(row, col, chars.horizontal);
    put(row, c2, right);
  };
  // When r1 equals r2 the bottom edge overwrites the top one. When c1 equals c2 the right side
  // overwrites the left.
  edge(r1, chars.top_left, chars.top_right);
  for (int32_t row = r1 + 1; row < r2; ++row) {
    put(row, c1, chars.vertical);
    put(row, c2, chars.vertical);
  }
  edge(r2, chars.bottom_left, chars.bottom_right);
}

// Cells go into the buffer row by row, one word each, and copying stops when the buffer is full. A
// cell outside the area still uses up its slot but leaves that slot unchanged.
void Screen::ScreenSave(int16_t r1, int16_t c1, int16_t r2, int16_t c2, std::span<int16_t> buffer) {
  EnsureAdapter();
  const Layout layout = PageLayout(true);
  mouse_.MouseHide();
  size_t index = 0;
  for (int32_t row = r1; row <= r2 && index < buffer.size(); ++row) {
    for (int32_t col = c1; col <= c2 && index < buffer.size(); ++col, ++index) {
      uint16_t cell = 0;
      if (LoadWord(layout.Cell(row, col), cell)) buffer[index] = static_cast<int16_t>(cell);
    }
  }
  mouse_.MouseShow();
}

// Reads the buffer in the same row-major order as ScreenSave, so the same rectangle puts saved
// cells back in place.
void Screen::ScreenRestore(int16_t r1, int16_t c1, int16_t r2, int16_t c2,
                           std::span<const int16_t> buffer) {
  EnsureAdapter();
  const Layout layout = PageLayout(true);
  mouse_.MouseHide();
  size_t index = 0;
  for (int32_t row = r1; row <= r2 && index < buffer.size(); ++row) {
    for (int32_t col = c1; col <= c2 && index < buffer.size(); ++col, ++index) {
      StoreWord(layout.Cell(row, col), static_cast<uint16_t>(buffer[index]));
    }
  }
  mouse_.MouseShow();
}

Screen::Layout Screen::NumberedPageLayout(int16_t page) {
  if (page == kKeepAttributes) return PageLayout(true);
  const int32_t page_size =
      machine_.memory.PeekWord(platform::bda::kSegment, platform::bda::kPageSize);
  return {page * page_size, 2 * static_cast<int32_t>(machine_.video.GetMode().ah_columns)};
}

// Walks the rectangle from the edge the cells move towards, so that every cell is read before
// it is overwritten.
void Screen::ScrollRect(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t rows, int16_t cols,
                        int16_t page) {
  // rows or cols gives the offset of the source cell, so a positive value pulls cells from below
  // or from the right.
  if (r1 > r2 || c1 > c2) return;
  EnsureAdapter();
  const Layout layout = NumberedPageLayout(page);
  const int32_t height = r2 - r1 + 1;
  const int32_t width = c2 - c1 + 1;
  for (int32_t i = 0; i < height; ++i) {
    // Example: ScrollRectUp(1, 1, 5, 80, 2, p) walks rows 1 to 5. Row 1 takes row 3, and so on.
    // Rows 4 and 5 would take rows 6 and 7, which lie outside, so they are blanked.
    const int32_t row = rows > 0 ? r1 + i : r2 - i;
    for (int32_t j = 0; j < width; ++j) {
      const int32_t col = cols > 0 ? c1 + j : c2 - j;
      const int32_t from_row = row + rows;
      const int32_t from_col = col + cols;
      uint16_t cell = 0;
      if (from_row >= r1 && from_row <= r2 && from_col >= c1 && from_col <= c2) {
        if (LoadWord(layout.Cell(from_row, from_col), cell)) StoreWord(layout.Cell(row, col), cell);
      } else {
        // Only the character byte is blanked, so the cell keeps its attribute.
        StoreByte(layout.Cell(row, col), kBlank);
      }
    }
  }
}

// A count of zero or less leaves the screen untouched. This holds for all four scroll directions.
void Screen::ScrollRectUp(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t n, int16_t page) {
  if (n > 0) ScrollRect(r1, c1, r2, c2, n, 0, page);
}

void Screen::ScrollRectDown(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t n,
                            int16_t page) {
  if (n > 0) ScrollRect(r1, c1, r2, c2, static_cast<int16_t>(-n), 0, page);
}

void Screen::ScrollRectLeft(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t n,
                            int16_t page) {
  if (n > 0) ScrollRect(r1, c1, r2, c2, 0, n, page);
}

void Screen::ScrollRectRight(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t n,
                             int16_t page) {
  if (n > 0) ScrollRect(r1, c1, r2, c2, 0, static_cast<int16_t>(-n), page);
}

void Screen::VideoState(int16_t& mode, int16_t& page, int16_t& page_size, int16_t& rows,
                        int16_t& columns) {
  const auto regs = machine_.video.GetMode();
  mode = regs.al_mode;
  page = regs.bh_page;
  columns = regs.ah_columns;
  page_size = static_cast<int16_t>(
      machine_.memory.PeekWord(platform::bda::kSegment, platform::bda::kPageSize));
  // Without an EGA or VGA answer the BIOS row byte is not trusted and 25 is assumed. Otherwise a
  // stored 49 gives 50 rows.
  rows = 25;
  if (machine_.video.GetEgaInfo().bl != kEgaInfoUnanswered) {
    rows = static_cast<int16_t>(
        machine_.memory.Peek(platform::bda::kSegment, platform::bda::kRowsMinusOne) + 1);
  }
}

// The offset counts from the start of the video segment, not from a page, and is still clipped to
// the text area.
void Screen::PokeByte(uint8_t character, uint16_t offset) {
  EnsureAdapter();
  StoreByte(offset, character);
}

void Screen::PokeCell(uint16_t cell, uint16_t offset) {
  EnsureAdapter();
  StoreWord(offset, cell);
}

// Each side is cut to 8 bits before multiplying. A 25 by 80 rectangle gives 2000, but a side of
// 300 counts as 44.
int16_t CellCount(int16_t r1, int16_t c1, int16_t r2, int16_t c2) {
  const auto rows = static_cast<uint8_t>(r2 - r1 + 1);
  const auto columns = static_cast<uint8_t>(c2 - c1 + 1);
  return static_cast<int16_t>(static_cast<uint16_t>(rows * columns));
}

// fg is the low nibble, plus 16 when the blink bit 7 is set. bg is bits 4 to 6. Example: attr 158
// gives fg 14 + 16 = 30 and bg 9 & 7 = 1.
void SplitAttr(int16_t attr, int16_t& fg, int16_t& bg) {
  fg = static_cast<int16_t>(attr & 15);
  if (attr & 128) fg = static_cast<int16_t>(fg + 16);
  bg = static_cast<int16_t>((attr / 16) & 7);
}

}  // namespace okapi::ui
