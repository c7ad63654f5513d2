#include "ui/menubar.h"

#include <algorithm>
#include <string_view>

#include "platform/pc_keys.h"
#include "probes/dos_guard.h"

namespace okapi::ui {

namespace {

namespace keys = platform::keys;

// Position p (1-based) holds the key whose scan code is p, but for the digits, which open a menu
// with Alt: p + kAltDigitOffset is the scan code of Alt plus the digit at p.
constexpr std::string_view kScanLetters = "1234567890     QWERTYUIOP    ASDFGHJKL     ZXCVBNM";
constexpr int kAltDigitOffset = keys::kAlt1.scan - 1;
constexpr int kDigitPositions = 10;

constexpr int kBarColumns = 80;
constexpr int kFirstTitleColumn = 4;
// The frame of a pull-down moved left ends at column 80 and must start at column 1 or later.
constexpr int kMaxEntryWidth = kBarColumns - 4;
// Titles and columns far off the screen are all kept at this column, so no sum can overflow.
constexpr int kFarColumn = 1000;

constexpr int16_t kAttrBar = 30;
constexpr int16_t kAttrDisabled = 27;
constexpr int16_t kAttrHotKey = 67;
constexpr int16_t kAttrHighlight = 63;
constexpr int16_t kAttrHighlightKey = 120;
constexpr int16_t kAttrShadow = 8;

constexpr int16_t kSingleFrame = 1;
constexpr uint8_t kSeparatorLeft = 195;
constexpr uint8_t kSeparatorLine = 196;
constexpr uint8_t kSeparatorRight = 180;

constexpr int kHyphen = '-';
// A key code inside a pull-down that matches no action.
constexpr int kNoCode = 0;

constexpr int16_t kLeftButton = 1;
constexpr int16_t kLeftDown = 1;
constexpr int16_t kRightDown = 2;
constexpr int kPixelsPerColumn = 8;
constexpr int kPollCellHeight = 8;

int LowByte(int16_t value) {
  return value & 0xFF;
}
int HighByte(int16_t value) {
  return (static_cast<uint16_t>(value) >> 8) & 0xFF;
}

int Upper(int c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

int Length(const std::string& s) {
  return static_cast<int>(std::min<size_t>(s.size(), kFarColumn));
}

// Number of menus; a table without cells has none.
int MenuCount(const MenuText& text) {
  return text.MaxItem() >= 0 && text.MaxMenu() >= 0 ? text.MaxMenu() + 1 : 0;
}

// The flag word of a cell; a flags table smaller than the texts reads 0 outside its cells.
int16_t Flag(const MenuFlags& flags, int item, int menu) {
  if (item < 0 || menu < 0 || item > flags.MaxItem() || menu > flags.MaxMenu()) return 0;
  return flags(item, menu);
}

// The hot-key character of a text (at the position in the flag's high byte), or -1 when that
// position lies past the end of the text.
int HotLetter(const std::string& text, int16_t flag) {
  const size_t position = static_cast<size_t>(HighByte(flag));
  return position < text.size() ? static_cast<uint8_t>(text[position]) : -1;
}

// The Alt scan code that opens a title: the letter's position in kScanLetters, moved to the
// Alt+digit codes for the digits. A blank or a character without a key gives no code.
uint8_t HotKeyCode(int letter) {
  if (letter < 0 || letter == ' ') return 0;
  const size_t found = kScanLetters.find(static_cast<char>(Upper(letter)));
  if (found == std::string_view::npos) return 0;
  const int position = static_cast<int>(found) + 1;
  return static_cast<uint8_t>(position <= kDigitPositions ? position + kAltDigitOffset : position);
}

// First bar column of every title: B(0) = 4, and each next title comes two columns (plus its own
// extra blank columns) after the end of the one before.
std::vector<int> TitleStarts(const MenuText& text, const MenuFlags& flags) {
  std::vector<int> starts;
  int column = kFirstTitleColumn;
  for (int menu = 0; menu < MenuCount(text); ++menu) {
    starts.push_back(column);
    column = std::min(kFarColumn,
                      column + Length(text(0, menu)) + 2 + LowByte(Flag(flags, 0, menu + 1)));
  }
  return starts;
}

// The zone of a title: one blank column on each side of its text.
struct Zone {
  int first;
  int last;
};

Zone TitleZone(const MenuText& text, const MenuFlags& flags, int menu) {
  const int start = TitleStarts(text, flags)[menu];
  return {start - 1, start + Length(text(0, menu))};
}

// The title whose zone holds the bar column, or -1.
int16_t TitleAt(const MenuText& text, const MenuFlags& flags, int column) {
  for (int menu = 0; menu < MenuCount(text); ++menu) {
    const Zone zone = TitleZone(text, flags, menu);
    if (column >= zone.first && column <= zone.last) return static_cast<int16_t>(menu);
  }
  return -1;
}

// A pull-down list ends before its first empty entry.
int EntryCount(const MenuText& text, int menu) {
  int count = 0;
  while (count < text.MaxItem() && !text(count + 1, menu).empty()) ++count;
  return count;
}

// The code of a key inside a pull-down: the ASCII code; with Alt held, the character whose key
// has the scan code (the Alt+digit codes give the digits); otherwise minus the scan code. Scan
// codes on a blank or past the end of kScanLetters give kNoCode.
int PullKeyCode(const KeyString& key, bool alt) {
  if (key.size() == 1) return static_cast<uint8_t>(key[0]);
  if (key.size() != 2) return kNoCode;
  int scan = static_cast<uint8_t>(key[1]);
  if (!alt) return -scan;
  if (scan > kAltDigitOffset) scan -= kAltDigitOffset;
  if (scan < 1 || scan > static_cast<int>(kScanLetters.size())) return kNoCode;
  const char letter = kScanLetters[scan - 1];
  return letter == ' ' ? kNoCode : static_cast<uint8_t>(letter);
}

}  // namespace

struct MenuBar::PullDown {
  PullDown(const MenuText& menu_text, const MenuFlags& menu_flags, int rows)
      : text(menu_text), flags(menu_flags), screen_rows(rows) {}

  const MenuText& text;
  const MenuFlags& flags;
  int screen_rows;
  std::vector<int16_t> bar = std::vector<int16_t>(kBarColumns);
  std::vector<int16_t> area;

  int16_t menu = 0;
  int16_t item = 1;
  bool open = false;  // a menu has been opened: its title is highlighted
  // Geometry: N entries, W the longest, highlight columns L to R, saved columns up to save_right.
  int n = 0;
  int w = 0;
  int l = 0;
  int r = 0;
  int save_right = 0;
  int16_t highlighted = 0;  // entry shown highlighted, 0 for none

  bool alt_pressed = false;     // Alt was held during this menu
  bool found_with_alt = false;  // an entry was found by its letter while Alt was held
  bool drag = false;

  const std::string& Entry(int k) const { return text(k, menu); }
  bool Separator(int k) const { return Entry(k) == "-"; }
  bool Enabled(int k) const { return LowByte(Flag(flags, k, menu)) == 0; }
  int16_t EntryAttr(int k) const { return Enabled(k) ? kAttrBar : kAttrDisabled; }
  // Column of the hot-key letter shown on an enabled entry, or 0 when it shows none.
  int LetterColumn(int k) const {
    if (Separator(k) || !Enabled(k)) return 0;
    const int position = HighByte(Flag(flags, k, menu));
    return position < std::min(Length(Entry(k)), w) ? l + 1 + position : 0;
  }
};

void MenuBar::MenuBarDraw(const MenuText& text, const MenuFlags& flags) {
  std::string bar(kBarColumns, ' ');
  const int menus = MenuCount(text);
  state_.HotKeyCodes.assign(menus, 0);
  const std::vector<int> starts = TitleStarts(text, flags);
  for (int menu = 0; menu < menus; ++menu) {
    const std::string& title = text(0, menu);
    state_.HotKeyCodes[menu] = HotKeyCode(HotLetter(title, Flag(flags, 0, menu)));
    for (int i = 0; i < Length(title) && starts[menu] + i <= kBarColumns; ++i) {
      bar[starts[menu] + i - 1] = title[i];
    }
  }
  mouse_.MouseHide();
  screen_.PrintAt(bar, 1, 1, kAttrBar);
  mouse_.MouseShow();
}

int16_t MenuBar::MenuPoll(KeyString& key, const MenuText& text, const MenuFlags& flags) {
  if (MenuCount(text) == 0) return -1;
  int16_t result = -1;
  if (key.size() == 2 && key[1] != 0) {
    const auto& codes = state_.HotKeyCodes;
    const auto found = std::find(codes.begin(), codes.end(), static_cast<uint8_t>(key[1]));
    if (found != codes.end()) result = static_cast<int16_t>(found - codes.begin());
  }
  int16_t x = 0;
  int16_t y = 0;
  int16_t buttons = 0;
  mouse_.MouseState(x, y, buttons);
  if (buttons != 0 && y / kPollCellHeight + 1 == 1) {
    const int16_t title = TitleAt(text, flags, x / kPixelsPerColumn + 1);
    if (title >= 0) result = title;
  }
  if (result < 0) AltLogic(key, text, flags);
  if (result < 0 && state_.bar_select && !key.empty()) result = BarSelectKey(key, text, flags);
  if (result >= 0) {
    LeaveBarSelect(text, flags);
    state_.alt_held = false;
    state_.alt_combination = false;
    console_.ShowCursor();
  }
  return result;
}

void MenuBar::AltLogic(KeyString& key, const MenuText& text, const MenuFlags& flags) {
  const bool alt = AltDown(machine_) != 0;
  if (alt && !state_.alt_held) {
    state_.alt_held = true;
    // Alt and a key can arrive together; that is a combination, not a lone Alt.
    if (!key.empty()) state_.alt_combination = true;
    if (!state_.bar_select) {
      for (int menu = 0; menu < MenuCount(text); ++menu) {
        PaintTitleLetter(menu, kAttrHotKey, text, flags);
      }
      console_.HideCursor();
    }
  } else if (alt) {
    if (!key.empty()) {
      state_.alt_held = false;
      state_.alt_combination = true;
    }
  } else if (state_.alt_held || state_.alt_combination) {
    // Alt released. A combination makes MenuPoll forget that Alt was held, so its note alone
    // also marks the release when Alt goes up before the next call.
    state_.alt_held = false;
    if (!key.empty() || state_.bar_select || KeysWaiting(machine_) > 0 || state_.alt_combination) {
      LeaveBarSelect(text, flags);
      state_.alt_combination = false;
      if (KeysWaiting(machine_) == 0 && key.empty()) key = keys::String(keys::kEscape);
    } else {
      state_.bar_select = true;
      state_.selected_title = -1;
      SelectTitle(0, text, flags);
    }
  }
}

int16_t MenuBar::BarSelectKey(KeyString& key, const MenuText& text, const MenuFlags& flags) {
  const int menus = MenuCount(text);
  const int16_t selected =
      state_.selected_title >= 0 && state_.selected_title < menus ? state_.selected_title : 0;
  KeyString upper = key;
  if (upper.size() == 1) upper[0] = static_cast<char>(Upper(static_cast<uint8_t>(upper[0])));

  if (upper == keys::String(keys::kEnter) || upper == keys::String(keys::kUp) ||
      upper == keys::String(keys::kDown)) {
    key.clear();
    return selected;
  }
  if (upper.size() == 1 && static_cast<uint8_t>(upper[0]) >= ' ') {
    for (int menu = 0; menu < menus; ++menu) {
      if (Upper(HotLetter(text(0, menu), Flag(flags, 0, menu))) == static_cast<uint8_t>(upper[0])) {
        key.clear();
        return static_cast<int16_t>(menu);
      }
    }
  } else if (upper == keys::String(keys::kLeft)) {
    SelectTitle(static_cast<int16_t>(selected == 0 ? menus - 1 : selected - 1), text, flags);
    key.clear();
    return -1;
  } else if (upper == keys::String(keys::kRight)) {
    SelectTitle(static_cast<int16_t>(selected == menus - 1 ? 0 : selected + 1), text, flags);
    key.clear();
    return -1;
  }
  // Escape, Delete, a letter of no title and every other key end bar-select mode.
  LeaveBarSelect(text, flags);
  return -1;
}

void MenuBar::LeaveBarSelect(const MenuText& text, const MenuFlags& flags) {
  state_.bar_select = false;
  state_.selected_title = -1;
  MenuBarDraw(text, flags);
}

void MenuBar::SelectTitle(int16_t title, const MenuText& text, const MenuFlags& flags) {
  const int16_t previous = state_.selected_title;
  if (previous >= 0 && previous < MenuCount(text)) {
    FillTitleZone(previous, kAttrBar, text, flags);
    PaintTitleLetter(previous, kAttrHotKey, text, flags);
  }
  state_.selected_title = title;
  FillTitleZone(title, kAttrHighlight, text, flags);
  PaintTitleLetter(title, kAttrHighlightKey, text, flags);
}

void MenuBar::PaintTitleLetter(int menu, int16_t attr, const MenuText& text,
                               const MenuFlags& flags) {
  const int position = HighByte(Flag(flags, 0, menu));
  if (position >= Length(text(0, menu))) return;
  const int column = TitleStarts(text, flags)[menu] + position;
  FillRow(1, column, column, attr);
}

void MenuBar::FillTitleZone(int menu, int16_t attr, const MenuText& text, const MenuFlags& flags) {
  const Zone zone = TitleZone(text, flags, menu);
  FillRow(1, zone.first, zone.last, attr);
}

// FillAttr on one row, limited to the columns of the bar.
void MenuBar::FillRow(int row, int c1, int c2, int16_t attr) {
  c1 = std::max(c1, 1);
  c2 = std::min(c2, kBarColumns);
  if (c1 > c2) return;
  screen_.FillAttr(static_cast<int16_t>(row), static_cast<int16_t>(c1), static_cast<int16_t>(row),
                   static_cast<int16_t>(c2), attr);
}

void MenuBar::MenuPull(const MenuText& text, const MenuFlags& flags, int16_t& menu, int16_t& item,
                       KeyString& key) {
  const int menus = MenuCount(text);
  if (menus == 0) {
    key = keys::String(keys::kEscape);
    return;
  }
  console_.HideCursor();
  int16_t mode = 0;
  int16_t page = 0;
  int16_t page_size = 0;
  int16_t rows = 0;
  int16_t columns = 0;
  screen_.VideoState(mode, page, page_size, rows, columns);
  PullDown pull(text, flags, rows);
  screen_.ScreenSave(1, 1, 1, kBarColumns, pull.bar);
  MenuBarDraw(text, flags);
  state_.MouseCellHeight = rows > 43 && probes::DosVersion(machine_) >= 1000 ? 7 : 8;

  OpenMenu(pull, menu >= 0 && menu < menus ? menu : 0, item);
  int16_t buttons = 0;
  int16_t presses = 0;
  int16_t x = 0;
  int16_t y = 0;
  mouse_.MousePresses(kLeftButton, buttons, presses, x, y);
  if ((buttons & kLeftDown) == 0) ShowHighlight(pull);

  // Between passes nothing changes but by a key or the mouse.
  while (!PullPass(pull, key)) WaitForInput(machine_);
  CloseMenu(pull);
  menu = pull.menu;
  item = pull.item;
}

void MenuBar::OpenMenu(PullDown& pull, int16_t menu, int16_t item) {
  if (pull.open) {
    if (pull.n > 0) {
      screen_.ScreenRestore(2, static_cast<int16_t>(pull.l - 1), static_cast<int16_t>(pull.n + 4),
                            static_cast<int16_t>(pull.save_right), pull.area);
    }
    FillTitleZone(pull.menu, kAttrBar, pull.text, pull.flags);
  }
  pull.open = true;
  pull.menu = menu;
  pull.highlighted = 0;
  // Entries that would push the frame's shadow off the bottom of the screen are left out.
  pull.n = std::min(EntryCount(pull.text, menu), std::max(0, pull.screen_rows - 4));
  if (item < 1 || item > pull.n || menu != state_.last_menu) item = 1;
  pull.item = item;
  FillTitleZone(menu, kAttrHighlight, pull.text, pull.flags);

  pull.w = 0;
  for (int k = 1; k <= pull.n; ++k) pull.w = std::max(pull.w, Length(pull.Entry(k)));
  pull.w = std::min(pull.w, kMaxEntryWidth);
  pull.l = TitleZone(pull.text, pull.flags, menu).first;
  if (pull.l + pull.w + 2 > kBarColumns) pull.l = kBarColumns - 2 - pull.w;
  pull.r = pull.l + pull.w + 1;
  if (pull.n == 0) return;

  // The frame and its shadow; the shadow columns of a pull-down moved left are off the screen.
  pull.save_right = std::min(pull.r + 3, kBarColumns);
  pull.area.assign(static_cast<size_t>((pull.n + 3) * (pull.save_right - pull.l + 2)), 0);
  const auto top = static_cast<int16_t>(2);
  const auto left = static_cast<int16_t>(pull.l - 1);
  const auto bottom = static_cast<int16_t>(pull.n + 3);
  const auto right = static_cast<int16_t>(pull.r + 1);
  screen_.ScreenSave(top, left, static_cast<int16_t>(pull.n + 4),
                     static_cast<int16_t>(pull.save_right), pull.area);
  mouse_.MouseHide();
  screen_.ClearRect(top, left, bottom, right, kAttrBar);
  screen_.DrawBox(top, left, bottom, right, kSingleFrame, kAttrBar);
  DrawEntries(pull);
  mouse_.MouseShow();
  if (pull.l + pull.w + 4 <= kBarColumns) {
    screen_.FillAttr(3, static_cast<int16_t>(pull.r + 2), static_cast<int16_t>(pull.n + 4),
                     static_cast<int16_t>(pull.r + 3), kAttrShadow);
  }
  FillRow(pull.n + 4, pull.l + 1, pull.r + 1, kAttrShadow);
}

void MenuBar::DrawEntries(const PullDown& pull) {
  for (int k = 1; k <= pull.n; ++k) {
    const auto row = static_cast<int16_t>(k + 2);
    if (pull.Separator(k)) {
      std::string line(static_cast<size_t>(pull.w + 4), static_cast<char>(kSeparatorLine));
      line.front() = static_cast<char>(kSeparatorLeft);
      line.back() = static_cast<char>(kSeparatorRight);
      screen_.PrintAt(line, row, static_cast<int16_t>(pull.l - 1), kAttrBar);
      continue;
    }
    screen_.PrintAt(std::string_view(pull.Entry(k)).substr(0, static_cast<size_t>(pull.w)), row,
                    static_cast<int16_t>(pull.l + 1), pull.EntryAttr(k));
    if (const int column = pull.LetterColumn(k)) FillRow(row, column, column, kAttrHotKey);
  }
}

void MenuBar::ShowHighlight(PullDown& pull) {
  if (pull.n > 0) {
    if (pull.highlighted >= 1 && pull.highlighted <= pull.n) {
      PaintEntry(pull, pull.highlighted, pull.EntryAttr(pull.highlighted), kAttrHotKey);
    }
    PaintEntry(pull, pull.item, kAttrHighlight, kAttrHighlightKey);
    pull.highlighted = pull.item;
  }
  console_.Locate(pull.item + 2, pull.l + 1);
}

void MenuBar::PaintEntry(const PullDown& pull, int item, int16_t attr, int16_t letter_attr) {
  FillRow(item + 2, pull.l, pull.r, attr);
  if (const int column = pull.LetterColumn(item)) FillRow(item + 2, column, column, letter_attr);
}

// One pass of the pull-down's loop; true when Enter or Escape ends the menu.
bool MenuBar::PullPass(PullDown& pull, KeyString& key) {
  const bool alt = AltDown(machine_) != 0;
  if (alt) pull.alt_pressed = true;
  key = InKey(machine_);
  // Alt plus an entry's letter chooses that entry once Alt is released.
  if (!alt && pull.alt_pressed && pull.found_with_alt) {
    key = keys::String(keys::kEnter);
    pull.alt_pressed = false;
    pull.found_with_alt = false;
  }

  int16_t buttons = 0;
  int16_t presses = 0;
  int16_t x = 0;
  int16_t y = 0;
  mouse_.MousePresses(kLeftButton, buttons, presses, x, y);
  if (presses == 0) mouse_.MouseState(x, y, buttons);
  const int row = y / state_.MouseCellHeight + 1;
  const int col = x / kPixelsPerColumn + 1;
  if (buttons == kLeftDown && (row != state_.mouse_row || col != state_.mouse_col || presses > 0)) {
    Drag(pull, row, col);
  } else if (buttons & kRightDown) {
    key = keys::String(keys::kEscape);
    int16_t wait_x = 0;
    int16_t wait_y = 0;
    for (mouse_.MouseState(wait_x, wait_y, buttons); buttons & kRightDown;
         mouse_.MouseState(wait_x, wait_y, buttons)) {
      WaitForInput(machine_);
    }
  }
  if ((buttons & kLeftDown) == 0 && pull.drag) ReleaseLeftButton(pull, key, row, col);
  state_.mouse_row = static_cast<int16_t>(row);
  state_.mouse_col = static_cast<int16_t>(col);

  const bool done = !key.empty() && HandleKey(pull, key, alt);
  state_.last_menu = pull.menu;
  return done;
}

void MenuBar::Drag(PullDown& pull, int row, int col) {
  pull.drag = true;
  const int k = row - 2;
  if (k >= 1 && k <= pull.n && col >= pull.l && col <= pull.r) {
    if (pull.Separator(k)) {
      pull.drag = false;
    } else {
      pull.item = static_cast<int16_t>(k);
      ShowHighlight(pull);
    }
  } else if (row == 1) {
    const int16_t title = TitleAt(pull.text, pull.flags, col);
    if (title >= 0 && title != pull.menu) OpenMenu(pull, title, 1);
  }
}

void MenuBar::ReleaseLeftButton(PullDown& pull, KeyString& key, int row, int col) {
  pull.drag = false;
  const int k = row - 2;
  if (k >= 1 && k <= pull.n && col > pull.l && col < pull.r) {
    // The entry under the pointer is the one chosen, even when the pointer reached it between
    // two passes. A separator chooses nothing, as dragging onto it ends the drag.
    if (!pull.Separator(k)) {
      pull.item = static_cast<int16_t>(k);
      key = keys::String(keys::kEnter);
    }
  } else if (row == 1) {
    if (pull.n == 0) {
      key = keys::String(keys::kEnter);
    } else {
      ShowHighlight(pull);
    }
  } else {
    key = keys::String(keys::kEscape);
  }
}

// Acts on one key; true when it ends the menu (the key string is then Enter or Escape).
bool MenuBar::HandleKey(PullDown& pull, KeyString& key, bool alt) {
  const int code = PullKeyCode(key, alt);
  const int menus = MenuCount(pull.text);
  const bool entries = pull.n > 0;
  if (code == keys::Code(keys::kEnter)) {
    if (!entries || pull.Enabled(pull.item)) {
      key = keys::String(keys::kEnter);
      return true;
    }
    key.clear();
  } else if (code == keys::Code(keys::kEscape)) {
    key = keys::String(keys::kEscape);
    return true;
  } else if (code >= ' ' && code <= 254 && code != kHyphen) {
    if (entries) FindLetter(pull, Upper(code), alt);
  } else if (code == keys::Code(keys::kUp) && entries) {
    if (pull.item <= 1) {
      pull.item = static_cast<int16_t>(pull.n);
    } else {
      --pull.item;
      if (pull.Separator(pull.item) && pull.item > 1) --pull.item;
    }
  } else if (code == keys::Code(keys::kDown) && entries) {
    if (pull.item >= pull.n) {
      pull.item = 1;
    } else {
      ++pull.item;
      if (pull.Separator(pull.item) && pull.item < pull.n) ++pull.item;
    }
  } else if (code == keys::Code(keys::kHome) && entries) {
    pull.item = 1;
  } else if (code == keys::Code(keys::kEnd) && entries) {
    pull.item = static_cast<int16_t>(pull.n);
  } else if (code == keys::Code(keys::kLeft)) {
    OpenMenu(pull, static_cast<int16_t>(pull.menu == 0 ? menus - 1 : pull.menu - 1), 1);
  } else if (code == keys::Code(keys::kRight)) {
    OpenMenu(pull, static_cast<int16_t>(pull.menu == menus - 1 ? 0 : pull.menu + 1), 1);
  }
  ShowHighlight(pull);
  return false;
}

// The next enabled entry after the current one, wrapping past the last, whose hot-key letter is
// the character; the current entry stays when there is none.
void MenuBar::FindLetter(PullDown& pull, int character, bool alt) {
  for (int step = 1; step <= pull.n; ++step) {
    const int k = (pull.item - 1 + step) % pull.n + 1;
    if (pull.Separator(k) || !pull.Enabled(k)) continue;
    if (Upper(HotLetter(pull.Entry(k), Flag(pull.flags, k, pull.menu))) != character) continue;
    pull.item = static_cast<int16_t>(k);
    if (alt) pull.found_with_alt = true;
    return;
  }
}

void MenuBar::CloseMenu(const PullDown& pull) {
  screen_.ScreenRestore(1, 1, 1, kBarColumns, pull.bar);
  if (pull.n > 0) {
    screen_.ScreenRestore(2, static_cast<int16_t>(pull.l - 1), static_cast<int16_t>(pull.n + 4),
                          static_cast<int16_t>(pull.save_right), pull.area);
  }
}

}  // namespace okapi::ui
