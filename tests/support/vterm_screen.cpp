/*
 * Wraps a libvterm terminal so tests can read back cells, colours and cursor state from bytes a
 * program writes. The constructor sets up UTF-8 input, discards the terminal's replies, registers
 * static callbacks with this object as their user pointer, and resets the screen. Feed passes
 * bytes in, and Cell reads one cell back. Each colour is given both as an ANSI index and as the
 * nearest of the 16 PC colours. The callbacks keep cursor visibility, cursor shape and a count of
 * lines scrolled off in fields that the header's accessors return.
 */
#include "tests/support/vterm_screen.h"

#include <cstdint>

namespace okapi::test_support {
namespace {

// The 16 colours of the PC text palette, in PC order, for colours sent as RGB or as one of the
// 240 extended indices.
constexpr uint8_t kPcPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

// Picks the palette entry with the least squared RGB distance; strict < keeps the lower index on
// ties. For (0x80,0x80,0x80), index 7 is 3×42² = 5292 away and index 8 is 3×43² = 5547 away, so 7
// wins.
int NearestPcColour(int r, int g, int b) {
  int best = 0;
  int best_distance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int dr = r - kPcPalette[i][0], dg = g - kPcPalette[i][1], db = b - kPcPalette[i][2];
    int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

int AnsiIndex(const VTermColor& colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  // An indexed colour gives its index, and any other non-default colour is RGB and gives -2.
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

void DiscardOutput(const char*, size_t, void*) {}

}  // namespace

int PcColourOfAnsi(int ansi) {
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Swaps bits 0 and 2 of the low three and keeps the bright bit: ANSI 1 (red) → PC 4, ANSI 9 →
  // 12, ANSI 3 → 6.
  return kMap[ansi & 7] + (ansi & 8);
}

VtermScreen::VtermScreen(int rows, int columns, bool bold_is_bright)
    : vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, 1);
  // Answers to queries would go back to the program; nobody reads them here.
  vterm_output_set_callback(vt_, DiscardOutput, nullptr);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), bold_is_bright ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &VtermScreen::OnTermProp;
  callbacks_.sb_pushline = &VtermScreen::OnScrollOff;
  // libvterm calls back with `this`, so the object must stay where it is; copying is deleted in
  // the header.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(vt_);
}

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VtermScreen::Resize(int rows, int columns) {
  vterm_set_size(vt_, rows, columns);
}

int VtermScreen::rows() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  return rows;
}

int VtermScreen::columns() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  return columns;
}

ScreenCell VtermScreen::Cell(int row, int column) const {
  ScreenCell cell;
  VTermScreenCell vc{};
  // A zero return means the position is off the screen; the cell is then "?" with default colours
  // and attributes.
  if (vterm_screen_get_cell(screen_, VTermPos{row, column}, &vc) == 0) {
    cell.chars = std::u32string(1, U'?');
    return cell;
  }
  // The code points are counted first and the string built once at its length: appending and
  // then assigning " " to the same string makes GCC 12 see a memcpy of unbounded size in the
  // inlined replace (a false -Wrestrict at -O2 and above).
  int count = 0;
  while (count < VTERM_MAX_CHARS_PER_CELL && vc.chars[count] != 0) ++count;
  // No code points means an empty cell, reported as one space.
  if (count == 0) {
    cell.chars = std::u32string(1, U' ');
  } else {
    cell.chars.reserve(count);
    for (int i = 0; i < count; ++i) cell.chars.push_back(static_cast<char32_t>(vc.chars[i]));
  }
  cell.fg = AnsiIndex(vc.fg);
  cell.bg = AnsiIndex(vc.bg);
  cell.pc_fg = PcColour(vc.fg, true);
  cell.pc_bg = PcColour(vc.bg, false);
  cell.bold = vc.attrs.bold != 0;
  cell.underline = vc.attrs.underline != 0;
  cell.blink = vc.attrs.blink != 0;
  cell.reverse = vc.attrs.reverse != 0;
  return cell;
}

VTermPos VtermScreen::CursorPos() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos;
}

int VtermScreen::PcColour(VTermColor colour, bool foreground) const {
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
  // The first 16 indices map through the fixed table; higher indices and RGB colours are turned
  // into RGB through the screen's palette and matched by distance.
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return PcColourOfAnsi(colour.indexed.idx);
  }
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  return NearestPcColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

int VtermScreen::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
  return 1;
}

int VtermScreen::OnScrollOff(int, const VTermScreenCell*, void* user) {
  // Only the number of lines leaving the top is kept; their cells are ignored.
  ++static_cast<VtermScreen*>(user)->lines_scrolled_off_;
  return 1;
}

}  // namespace okapi::test_support
