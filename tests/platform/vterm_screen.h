// A real terminal emulator (libvterm) for tests: feed it what the host layer writes and read
// back what a user would see.
#pragma once

#include <vterm.h>

#include <string_view>

namespace okapi::platform::host::testing {

// Owns one libvterm terminal and frees it in the destructor. Copying is deleted so two objects
// never free the same one, and the declared copy operations also leave the type without a move,
// which keeps the `this` given to the callbacks valid.
class VtermScreen {
 public:
  // Callbacks go in before the reset so that property reports made during the reset reach
  // OnTermProp; `this` is the user pointer the static callbacks cast back.
  explicit VtermScreen(int rows = 25, int columns = 80) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermScreen::OnTermProp;
    callbacks_.sb_pushline = &VtermScreen::OnScrollOff;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Cells are 0-based. An empty cell reads as a blank.
  char32_t Char(int row, int column) const {
    const VTermScreenCell cell = CellAt(row, column);
    // A cell never written holds 0 in its first character, read here as a space.
    return cell.chars[0] == 0 ? U' ' : cell.chars[0];
  }
  // ANSI colour index (0-15), or -1 for the terminal's default colour.
  int Fg(int row, int column) const { return Index(CellAt(row, column).fg); }
  int Bg(int row, int column) const { return Index(CellAt(row, column).bg); }
  bool Blink(int row, int column) const { return CellAt(row, column).attrs.blink; }
  bool Bold(int row, int column) const { return CellAt(row, column).attrs.bold; }
  bool Underline(int row, int column) const { return CellAt(row, column).attrs.underline != 0; }
  bool Reverse(int row, int column) const { return CellAt(row, column).attrs.reverse; }

  int CursorRow() const { return CursorPos().row; }
  int CursorColumn() const { return CursorPos().col; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  int lines_scrolled_off() const { return lines_scrolled_off_; }

 private:
  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  VTermPos CursorPos() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  // A default foreground or background gives -1 and an indexed colour its index. Any other colour,
  // such as RGB, gives -2, which tells it apart from both.
  static int Index(const VTermColor& colour) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
  }
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }
  // Counts every line libvterm pushes off the top; the cells themselves are dropped.
  static int OnScrollOff(int, const VTermScreenCell*, void* user) {
    ++static_cast<VtermScreen*>(user)->lines_scrolled_off_;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  // Starting values until the terminal reports a change through OnTermProp.
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int lines_scrolled_off_ = 0;
};

}  // namespace okapi::platform::host::testing
