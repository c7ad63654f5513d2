// The menu bar on row 1 with its pull-down menus, driven by keyboard and mouse from two
// caller-owned tables indexed (item, menu).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "ui/console.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::ui {

// A table indexed (item, menu): items 0..MaxItem (item 0 is the title), menus 0..MaxMenu.
template <class T>
class MenuTable {
 public:
  MenuTable(int max_item, int max_menu)
      : max_item_(max_item), max_menu_(max_menu), cells_((max_item + 1) * (max_menu + 1)) {}
  T& operator()(int item, int menu) { return cells_[menu * (max_item_ + 1) + item]; }
  const T& operator()(int item, int menu) const { return cells_[menu * (max_item_ + 1) + item]; }
  int MaxItem() const { return max_item_; }
  int MaxMenu() const { return max_menu_; }

 private:
  int max_item_;
  int max_menu_;
  std::vector<T> cells_;
};

using MenuText = MenuTable<std::string>;
using MenuFlags = MenuTable<int16_t>;

class MenuBar {
 public:
  MenuBar(platform::Machine& machine, Screen& screen, Mouse& mouse, Console& console)
      : machine_(machine), screen_(screen), mouse_(mouse), console_(console) {}

  void MenuBarDraw(const MenuText& text, const MenuFlags& flags);
  int16_t MenuPoll(KeyString& key, const MenuText& text, const MenuFlags& flags);
  void MenuPull(const MenuText& text, const MenuFlags& flags, int16_t& menu, int16_t& item,
                KeyString& key);

 private:
  // What the module keeps from one call to the next.
  struct State {
    std::vector<uint8_t> HotKeyCodes;  // per menu the Alt scan code, or 0
    // The menu current at the previous MenuPull pass, or when MenuPull last returned; its entry
    // comes back in through the caller's item, so that the same menu reopens at that entry.
    int16_t last_menu = 0;
    int16_t mouse_row = 0;  // mouse cell of the previous MenuPull pass
    int16_t mouse_col = 0;
    bool alt_held = false;         // MenuPoll saw Alt held at its previous call
    bool alt_combination = false;  // Alt was used together with a key
    bool bar_select = false;       // a title is chosen with the arrows after a lone Alt
    int16_t selected_title = -1;   // the title highlighted in bar-select mode
    int16_t MouseCellHeight = 8;
  };
  // The open pull-down of one MenuPull call.
  struct PullDown;

  // Bar-select mode and the painted title letters.
  void AltLogic(KeyString& key, const MenuText& text, const MenuFlags& flags);
  int16_t BarSelectKey(KeyString& key, const MenuText& text, const MenuFlags& flags);
  void LeaveBarSelect(const MenuText& text, const MenuFlags& flags);
  void SelectTitle(int16_t title, const MenuText& text, const MenuFlags& flags);
  void PaintTitleLetter(int menu, int16_t attr, const MenuText& text, const MenuFlags& flags);
  void FillTitleZone(int menu, int16_t attr, const MenuText& text, const MenuFlags& flags);

  // The pull-down.
  void OpenMenu(PullDown& pull, int16_t menu, int16_t item);
  void DrawEntries(const PullDown& pull);
  void ShowHighlight(PullDown& pull);
  void PaintEntry(const PullDown& pull, int item, int16_t attr, int16_t letter_attr);
  bool PullPass(PullDown& pull, KeyString& key);
  void Drag(PullDown& pull, int row, int col);
  void ReleaseLeftButton(PullDown& pull, KeyString& key, int row, int col);
  bool HandleKey(PullDown& pull, KeyString& key, bool alt);
  void FindLetter(PullDown& pull, int character, bool alt);
  void CloseMenu(const PullDown& pull);
  void FillRow(int row, int c1, int c2, int16_t attr);

  platform::Machine& machine_;
  Screen& screen_;
  Mouse& mouse_;
  Console& console_;
  State state_;
};

}  // namespace okapi::ui
