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
  platform::Machine& machine_;
  Screen& screen_;
  Mouse& mouse_;
  Console& console_;
};

}  // namespace okapi::ui
