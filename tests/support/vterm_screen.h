// A real terminal emulator (libvterm) for tests: feed it what a program writes to its terminal
// and read back what a user would see. Rows and columns are 0-based.
#pragma once

#include <vterm.h>

#include <string>
#include <string_view>

namespace okapi::test_support {

// One cell as the terminal shows it.
struct ScreenCell {
  std::u32string chars;  // every code point of the cell; " " when empty, "?" off the screen
  int fg = -1;  // ANSI colour index (0-255), -1 the terminal's default colour, -2 an RGB colour
  int bg = -1;
  int pc_fg = 7;  // the nearest of the 16 PC colours; default foreground light grey
  int pc_bg = 0;  // default background black
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;
};

class VtermScreen {
 public:
  // With `bold_is_bright`, bold text in one of the 8 basic colours shows in the bright one, as
  // in most terminals.
  explicit VtermScreen(int rows = 25, int columns = 80, bool bold_is_bright = false);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);
  int rows() const;
  int columns() const;

  ScreenCell Cell(int row, int column) const;
  char32_t Char(int row, int column) const { return Cell(row, column).chars[0]; }
  int Fg(int row, int column) const { return Cell(row, column).fg; }
  int Bg(int row, int column) const { return Cell(row, column).bg; }
  bool Blink(int row, int column) const { return Cell(row, column).blink; }
  bool Bold(int row, int column) const { return Cell(row, column).bold; }
  bool Underline(int row, int column) const { return Cell(row, column).underline; }
  bool Reverse(int row, int column) const { return Cell(row, column).reverse; }

  int CursorRow() const { return CursorPos().row; }
  int CursorColumn() const { return CursorPos().col; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  int lines_scrolled_off() const { return lines_scrolled_off_; }

 private:
  VTermPos CursorPos() const;
  int PcColour(VTermColor colour, bool foreground) const;
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static int OnScrollOff(int columns, const VTermScreenCell* cells, void* user);

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int lines_scrolled_off_ = 0;
};

// PC colour index (0 black, 1 blue, ... 6 brown, 7 light grey, +8 bright) of an ANSI colour
// index (0 black, 1 red, ... 3 yellow, 4 blue, 7 white, +8 bright).
int PcColourOfAnsi(int ansi);

}  // namespace okapi::test_support
