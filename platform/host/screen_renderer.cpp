#include "platform/host/screen_renderer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace okapi::platform::host {

namespace {

// ANSI colour number of each PC colour 0-7: black, blue, green, cyan, red, magenta, brown (the
// terminal's yellow), light grey.
constexpr int8_t kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// DECSC and DECRC (ESC 7, ESC 8): save the cursor's place with the colours, and bring both back.
constexpr std::string_view kSaveCursor = "\0337";
constexpr std::string_view kRestoreCursor = "\0338";

// Erasing pays off from this many blanks: to the end of the row (EL, 3 bytes) and inside a row
// (ECH, then a move past the erased cells).
constexpr int kMinEraseToEnd = 4;
constexpr int kMinEraseRun = 10;

std::string Csi(int n, char final_byte) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final_byte;
  return s;
}

std::string CursorPosition(int row, int column) {
  if (row == 0 && column == 0) return "\x1b[H";
  std::string s = "\x1b[";
  s += std::to_string(row + 1);
  if (column != 0) {
    s += ';';
    s += std::to_string(column + 1);
  }
  s += 'H';
  return s;
}

void AddCode(std::string& codes, int code) {
  if (!codes.empty()) codes += ';';
  codes += std::to_string(code);
}

// A scroll costs the region, the scroll and the region's reset (about 16 bytes) and homes the
// cursor; it is used when it saves at least this many cells.
constexpr int kMinScrollSaving = 24;
// The band never includes row 1: lines scrolled off the top of the screen could land in the
// terminal's scroll-back.
constexpr int kFirstScrollRow = 1;
// Fewer changed rows than this are never worth a search for a scroll.
constexpr int kMinScrollRows = 3;

int ChangedCells(const Cell* a, const Cell* b) {
  int n = 0;
  for (int c = 0; c < kScreenColumns; ++c) n += a[c] == b[c] ? 0 : 1;
  return n;
}

// How bright each PC colour looks on a monochrome monitor, in percent (30 % red, 59 % green,
// 11 % blue of the colour's levels).
constexpr int kGreyOfPc[16] = {0, 7, 39, 47, 20, 27, 40, 67, 33, 41, 73, 80, 53, 61, 93, 100};
// A background at least this bright shows as a light block: reverse video.
constexpr int kLightBackground = 39;
// Text at least this bright is intense; below the faint level it is dim.
constexpr int kIntenseText = 85;
constexpr int kFaintText = 50;

size_t GlyphBytes(uint8_t code) {
  const char32_t c = Cp437ToUnicode(code);
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

}  // namespace

ScreenRenderer::Style ScreenRenderer::StyleOf(uint8_t attribute) const {
  Style style;
  if (options_.monochrome) {
    // As a monochrome monitor shows the attribute: black on black is blank; a light background
    // is a reverse block, with intense text where the text is brighter still; on a dark
    // background blue text is underlined (the monochrome adapter's 01h and 09h), and the text's
    // brightness gives intense, normal or faint.
    if ((attribute & 0x77) == 0x00) {
      style.hidden = true;
      return style;
    }
    const int fg = attribute & 0x0F;
    const int fg_grey = kGreyOfPc[fg];
    const int bg_grey = kGreyOfPc[(attribute >> 4) & 7];
    style.blink = (attribute & 0x80) != 0;
    if (bg_grey >= kLightBackground) {
      style.reverse = true;
      style.bold = fg_grey > bg_grey;
      return style;
    }
    if ((fg & 7) == 1) {
      style.underline = true;
      style.bold = fg == 9;
      return style;
    }
    style.bold = fg_grey >= kIntenseText;
    style.faint = fg_grey < kFaintText;
    return style;
  }
  style.fg = static_cast<int8_t>(kAnsiOfPc[attribute & 7] + ((attribute & 0x08) ? 8 : 0));
  style.bg = kAnsiOfPc[(attribute >> 4) & 7];
  style.blink = (attribute & 0x80) != 0;
  return style;
}

void ScreenRenderer::Invalidate() {
  valid_ = false;
}

void ScreenRenderer::Render(const Frame& frame, std::string& out) {
  if (!valid_) {
    position_known_ = false;
    style_known_ = false;
    cursor_known_ = false;
    shape_known_ = false;
  }
  if (valid_ && options_.scroll_rows) {
    const RowShift move = FindRowShift(frame);
    if (move.saving >= kMinScrollSaving) ScrollRows(move, out);
  }
  target_row_ = frame.cursor_visible ? frame.cursor_row : -1;
  target_column_ = frame.cursor_column;
  save_offset_ = std::string::npos;
  for (int row = 0; row < kScreenRows; ++row) RenderRow(frame, row, out);
  PlaceCursor(frame, out);
  shown_ = frame;
  row_unknown_ = {};
  valid_ = true;
}

// For every distance, the rows that gain most from taking the shown row that distance away
// (cells that then already match, less those that matched where they were) form the band, found
// as the best run of consecutive rows; the rows the scroll leaves empty count as lost.
ScreenRenderer::RowShift ScreenRenderer::FindRowShift(const Frame& frame) const {
  std::array<int, kScreenRows> stay{};
  int changed_rows = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    stay[r] = kScreenColumns - ChangedCells(&frame.At(r, 0), &shown_.At(r, 0));
    changed_rows += stay[r] < kScreenColumns ? 1 : 0;
  }
  RowShift best;
  if (changed_rows < kMinScrollRows) return best;
  for (int distance = 1; distance < kScreenRows - kFirstScrollRow; ++distance) {
    for (const int shift : {distance, -distance}) {
      // Destination rows r take the shown row r + shift.
      int run = 0;
      int run_start = 0;
      for (int r = kFirstScrollRow; r < kScreenRows; ++r) {
        const int source = r + shift;
        if (source < kFirstScrollRow || source >= kScreenRows) {
          run = 0;
          run_start = r + 1;
          continue;
        }
        const int gain =
            kScreenColumns - ChangedCells(&frame.At(r, 0), &shown_.At(source, 0)) - stay[r];
        if (run <= 0) {
          run = 0;
          run_start = r;
        }
        run += gain;
        // The region spans the destinations and their sources; the rows at its far end are
        // left empty.
        const int top = shift > 0 ? run_start : run_start + shift;
        const int bottom = shift > 0 ? r + shift : r;
        int lost = 0;
        const int first_empty = shift > 0 ? bottom - shift + 1 : top;
        for (int e = first_empty; e < first_empty + distance; ++e) lost += stay[e];
        if (run - lost > best.saving) best = {top, bottom, shift, run - lost};
      }
    }
  }
  return best;
}

// The terminal moves the band's rows; what the terminal shows is moved the same way, and the rows
// it left empty are sent again in full.
void ScreenRenderer::ScrollRows(const RowShift& move, std::string& out) {
  out += "\x1b[" + std::to_string(move.top + 1) + ";" + std::to_string(move.bottom + 1) + "r";
  out += move.shift > 0 ? Csi(move.shift, 'S') : Csi(-move.shift, 'T');
  out += "\x1b[r";
  position_known_ = false;  // setting and resetting the region homes the cursor
  const int distance = move.shift > 0 ? move.shift : -move.shift;
  if (move.shift > 0) {
    for (int r = move.top; r + distance <= move.bottom; ++r) {
      std::copy_n(&shown_.At(r + distance, 0), kScreenColumns, &shown_.At(r, 0));
      row_unknown_[r] = row_unknown_[r + distance];
    }
    for (int r = move.bottom - distance + 1; r <= move.bottom; ++r) row_unknown_[r] = true;
  } else {
    for (int r = move.bottom; r - distance >= move.top; --r) {
      std::copy_n(&shown_.At(r - distance, 0), kScreenColumns, &shown_.At(r, 0));
      row_unknown_[r] = row_unknown_[r - distance];
    }
    for (int r = move.top; r < move.top + distance; ++r) row_unknown_[r] = true;
  }
}

void ScreenRenderer::RenderRow(const Frame& frame, int row, std::string& out) {
  auto changed = [&](int column) {
    return !valid_ || row_unknown_[row] || frame.At(row, column) != shown_.At(row, column);
  };
  int column = 0;
  while (column < kScreenColumns) {
    if (!changed(column)) {
      ++column;
      continue;
    }
    const Cell& cell = frame.At(row, column);
    if (ErasableBlank(cell)) {
      int end = column;
      while (end < kScreenColumns && frame.At(row, end) == cell) ++end;
      const int count = end - column;
      const bool to_end = end == kScreenColumns && count >= kMinEraseToEnd;
      if (to_end || count >= kMinEraseRun) {
        MoveTo(row, column, out);
        SetStyle(StyleOf(cell.attribute), out);
        out += to_end ? "\x1b[K" : Csi(count, 'X');
        column = end;
        continue;
      }
    }
    WriteCell(cell, row, column, out);
    ++column;
    // Unchanged cells up to the next change are written again when that is shorter than moving
    // over them.
    int next = column;
    while (next < kScreenColumns && !changed(next)) ++next;
    if (next == column || next == kScreenColumns) continue;
    size_t bytes = 0;
    bool same_style = true;
    for (int c = column; c < next && same_style; ++c) {
      same_style = StyleOf(frame.At(row, c).attribute) == style_;
      bytes += GlyphBytes(frame.At(row, c).character);
    }
    if (same_style && bytes <= Csi(next - column, 'C').size()) {
      for (; column < next; ++column) WriteCell(frame.At(row, column), row, column, out);
    }
  }
}

void ScreenRenderer::WriteCell(const Cell& cell, int row, int column, std::string& out) {
  MoveTo(row, column, out);
  SetStyle(StyleOf(cell.attribute), out);
  AppendGlyph(cell, out);
  // After the last column the terminal waits to wrap; only an absolute move is safe from there.
  column_ = column + 1;
  if (column_ == kScreenColumns) position_known_ = false;
  if (position_known_ && row_ == target_row_ && column_ == target_column_) {
    save_offset_ = out.size();
    save_style_ = style_;
  }
}

std::string ScreenRenderer::MoveSequence(int row, int column) const {
  if (position_known_ && row == row_ && column == column_) return "";
  std::string best = CursorPosition(row, column);
  if (position_known_) {
    std::string relative;
    if (row == row_) {
      relative = column == 0        ? "\r"
                 : column > column_ ? Csi(column - column_, 'C')
                                    : Csi(column_ - column, 'D');
    } else if (column == column_) {
      relative = row > row_ ? Csi(row - row_, 'B') : Csi(row_ - row, 'A');
    }
    if (!relative.empty() && relative.size() < best.size()) best = relative;
  }
  return best;
}

void ScreenRenderer::MoveTo(int row, int column, std::string& out) {
  out += MoveSequence(row, column);
  position_known_ = true;
  row_ = row;
  column_ = column;
}

void ScreenRenderer::SetStyle(const Style& style, std::string& out) {
  if (style_known_ && style == style_) return;
  std::string codes;
  Style from;  // what SGR 0 leaves
  if (style_known_) {
    from = style_;
  } else {
    AddCode(codes, 0);
  }
  if (style.fg != from.fg)
    AddCode(codes, style.fg < 0 ? 39 : style.fg < 8 ? 30 + style.fg : 82 + style.fg);
  if (style.bg != from.bg) AddCode(codes, style.bg < 0 ? 49 : 40 + style.bg);
  // SGR 22 ends both bold and faint.
  if ((from.bold && !style.bold) || (from.faint && !style.faint)) {
    AddCode(codes, 22);
    from.bold = from.faint = false;
  }
  if (style.bold && !from.bold) AddCode(codes, 1);
  if (style.faint && !from.faint) AddCode(codes, 2);
  if (style.underline != from.underline) AddCode(codes, style.underline ? 4 : 24);
  if (style.reverse != from.reverse) AddCode(codes, style.reverse ? 7 : 27);
  if (style.blink != from.blink) AddCode(codes, style.blink ? 5 : 25);
  if (!codes.empty()) out += "\x1b[" + codes + "m";
  style_ = style;
  style_known_ = true;
}

void ScreenRenderer::PlaceCursor(const Frame& frame, std::string& out) {
  if (!frame.cursor_visible) {
    if (!cursor_known_ || cursor_visible_) out += "\x1b[?25l";
  } else {
    if (save_offset_ != std::string::npos &&
        kSaveCursor.size() + kRestoreCursor.size() <
            MoveSequence(frame.cursor_row, frame.cursor_column).size()) {
      // The saved state is the cursor's visibility and shape from before this frame, as
      // `cursor_visible_` and `cursor_block_` still have them.
      out.insert(save_offset_, kSaveCursor);
      out += kRestoreCursor;
      row_ = frame.cursor_row;
      column_ = frame.cursor_column;
      style_ = save_style_;
    }
    MoveTo(frame.cursor_row, frame.cursor_column, out);
    if (!shape_known_ || cursor_block_ != frame.cursor_block) {
      out += frame.cursor_block ? "\x1b[2 q" : "\x1b[4 q";
    }
    if (!cursor_known_ || !cursor_visible_) out += "\x1b[?25h";
    cursor_block_ = frame.cursor_block;
    shape_known_ = true;
  }
  cursor_visible_ = frame.cursor_visible;
  cursor_known_ = true;
}

bool ScreenRenderer::ErasableBlank(const Cell& cell) const {
  if (!options_.erase_blanks) return false;
  const Style style = StyleOf(cell.attribute);
  const bool blank = style.hidden || cell.character == ' ' || cell.character == 0;
  return blank && !style.underline && !style.reverse;
}

void ScreenRenderer::AppendGlyph(const Cell& cell, std::string& out) const {
  if (StyleOf(cell.attribute).hidden) {
    out += ' ';
  } else {
    AppendCp437AsUtf8(cell.character, out);
  }
}

}  // namespace okapi::platform::host
