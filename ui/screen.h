// Screen output primitives: text, attributes, blanks and frames written straight into text video
// memory by 1-based row and column, and rectangles saved to and restored from caller buffers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine.h"
#include "probes/display_adapter.h"
#include "ui/mouse.h"

namespace okapi::ui {

class Screen {
 public:
  Screen(platform::Machine& machine, probes::DisplayAdapter& adapter, Mouse& mouse)
      : machine_(machine), adapter_(adapter), mouse_(mouse) {}

  void PrintAt(std::string_view text, int16_t row, int16_t col, int16_t attr);
  void PrintAtCursor(std::string_view text, int16_t attr);
  void FillAttr(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t attr);
  void ClearRect(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t attr);
  void DrawBox(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t style, int16_t attr);
  void ScreenSave(int16_t r1, int16_t c1, int16_t r2, int16_t c2, std::span<int16_t> buffer);
  void ScreenRestore(int16_t r1, int16_t c1, int16_t r2, int16_t c2,
                     std::span<const int16_t> buffer);
  // Move the cells of the rectangle by n rows or columns in their direction; the n vacated rows
  // or columns become blanks with their attributes kept. page 255 is the active page.
  void ScrollRectUp(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t n, int16_t page);
  void ScrollRectDown(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t n, int16_t page);
  void ScrollRectLeft(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t n, int16_t page);
  void ScrollRectRight(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t n, int16_t page);
  void VideoState(int16_t& mode, int16_t& page, int16_t& page_size, int16_t& rows,
                  int16_t& columns);
  void PokeByte(uint8_t character, uint16_t offset);
  void PokeCell(uint16_t cell, uint16_t offset);

 private:
  // Where cell (1, 1) of the addressed page starts, and the bytes of one row, as the BIOS says.
  struct Layout {
    int32_t page_offset;
    int32_t row_bytes;
    int32_t Cell(int32_t row, int32_t col) const {
      return page_offset + (row - 1) * row_bytes + 2 * (col - 1);
    }
  };
  Layout PageLayout(bool active_page);
  Layout NumberedPageLayout(int16_t page);
  // Moves the rectangle's cells by (rows, cols), one of them 0, and blanks what they left.
  void ScrollRect(int16_t r1, int16_t c1, int16_t r2, int16_t c2, int16_t rows, int16_t cols,
                  int16_t page);
  void EnsureAdapter();
  void WaitForRetrace();
  void StoreByte(int32_t offset, uint8_t value);
  void StoreWord(int32_t offset, uint16_t value);
  bool LoadWord(int32_t offset, uint16_t& value);
  // Stores the character with attr, or the character alone when attr is 255.
  void Put(int32_t offset, uint8_t character, int16_t attr);
  void WriteRun(int32_t start, std::string_view text, int16_t attr);

  platform::Machine& machine_;
  probes::DisplayAdapter& adapter_;
  Mouse& mouse_;
};

int16_t CellCount(int16_t r1, int16_t c1, int16_t r2, int16_t c2);
void SplitAttr(int16_t attr, int16_t& fg, int16_t& bg);

}  // namespace okapi::ui
