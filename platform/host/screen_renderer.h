// Turns frames into the bytes that update an ANSI terminal: only the cells that changed since the
// previous frame, with the fewest cursor moves and attribute changes, code page 437 as UTF-8, the
// 16 PC colours (or, on a terminal without colours, the grey levels a monochrome monitor shows as
// bold, faint, underline and reverse), blink, and the BIOS cursor as the terminal's cursor.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/host/frame.h"

namespace okapi::platform::host {

struct RendererOptions {
  bool monochrome = false;  // the terminal has no colours
  // Blank runs may be erased (ECH, EL); needs a terminal that erases in the current background
  // colour, as xterm-likes and tmux do and GNU screen by default does not.
  bool erase_blanks = true;
  // Rows that moved up or down together (a scrolling text window) are moved with the terminal's
  // own scrolling inside a scroll region (DECSTBM, SU, SD) instead of being sent again.
  bool scroll_rows = true;
};

class ScreenRenderer {
 public:
  explicit ScreenRenderer(RendererOptions options) : options_(options) {}

  // Forgets what the terminal shows: the next Render repaints everything.
  void Invalidate();
  // Appends to `out` what brings the terminal from the previous frame to `frame`; nothing when
  // the two look the same.
  void Render(const Frame& frame, std::string& out);

 private:
  // How a cell is drawn: colour indices as ANSI numbers (0-7, +8 bright) or the monochrome
  // renditions; `hidden` cells show a blank.
  struct Style {
    int8_t fg = -1;  // -1: the terminal's default (monochrome)
    int8_t bg = -1;
    bool bold = false;
    bool faint = false;
    bool underline = false;
    bool reverse = false;
    bool blink = false;
    bool hidden = false;
    bool operator==(const Style&) const = default;
  };
  Style StyleOf(uint8_t attribute) const;

  // A band of rows [top, bottom] whose contents moved by `shift` rows (> 0 up, < 0 down).
  struct RowShift {
    int top = 0;
    int bottom = 0;
    int shift = 0;
    int saving = 0;  // cells that need not be sent again
  };
  RowShift FindRowShift(const Frame& frame) const;
  void ScrollRows(const RowShift& move, std::string& out);
  void RenderRow(const Frame& frame, int row, std::string& out);
  void WriteCell(const Cell& cell, int row, int column, std::string& out);
  // The shortest sequence that moves the cursor from where it is to (row, column).
  std::string MoveSequence(int row, int column) const;
  void MoveTo(int row, int column, std::string& out);
  void SetStyle(const Style& style, std::string& out);
  void PlaceCursor(const Frame& frame, std::string& out);
  // The blank that an erase sequence can produce for this cell, if it is one.
  bool ErasableBlank(const Cell& cell) const;
  void AppendGlyph(const Cell& cell, std::string& out) const;

  RendererOptions options_;
  bool valid_ = false;  // `shown_` is what the terminal shows
  Frame shown_;
  // Rows the terminal shows blank in an unknown colour after a scroll: sent again in full.
  std::array<bool, kScreenRows> row_unknown_{};
  // The terminal's state as far as it is known.
  bool position_known_ = false;
  int row_ = 0;
  int column_ = 0;
  bool style_known_ = false;
  Style style_;
  bool cursor_known_ = false;
  bool cursor_visible_ = false;
  bool shape_known_ = false;
  bool cursor_block_ = false;
  // Where the cursor goes at the end of the frame being rendered, and the last place in `out`
  // where the terminal's cursor stood there after a written cell (npos: none yet), with the
  // style then. The cursor can be saved there (DECSC) and brought back at the end (DECRC), which
  // is shorter than a move back from a change far away and puts the style back as well.
  int target_row_ = -1;
  int target_column_ = -1;
  size_t save_offset_ = std::string::npos;
  Style save_style_;
};

}  // namespace okapi::platform::host
