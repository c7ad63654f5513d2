// Terminal input at any speed in the menus: F10, Right and Enter open the second menu whether
// they come one by one, in one write, byte by byte or split anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probes/display_adapter.h"
#include "support/paced_machine.h"
#include "ui/keyboard.h"
#include "ui/menubar.h"

namespace okapi::ui {
namespace {

using testing_support::Deliveries;
using testing_support::PacedMachine;

struct Choice {
  int16_t menu = -1;
  int16_t item = 0;
  bool chosen = false;  // ended with Enter, not Escape
  bool operator==(const Choice&) const = default;
};

// Runs the main loop's polling (read a key, ask the menu bar) until a menu is wanted; with
// `pull` then runs that menu's pull-down until it ends. `waits`: after a pass that wants no
// menu, the loop waits for input as the main loop does.
Choice RunMenus(const std::vector<std::string>& reads, int gap, bool pull, bool waits) {
  PacedMachine machine;
  probes::DisplayAdapter adapter{machine};
  Mouse mouse{machine};
  Screen screen{machine, adapter, mouse};
  Console console{machine};
  int16_t present = 0;
  mouse.MouseReset(present);
  MenuText text(3, 2);
  MenuFlags flags(3, 2);
  const std::vector<std::vector<std::string>> menus = {
      {"Equipment", "Memory", "CPU", "Printers"},
      {"Files", "Edit AUTOEXEC.BAT", "Edit CONFIG.SYS", "View COMSPEC"},
      {"Quit", "DOS", "No", ""}};
  for (int m = 0; m < 3; ++m) {
    for (int k = 0; k < 4; ++k) text(k, m) = menus[static_cast<size_t>(m)][static_cast<size_t>(k)];
    flags(0, m) = 20;
  }
  MenuBar bar(machine, screen, mouse, console);
  bar.MenuBarDraw(text, flags);
  machine.Deliver(reads, gap);
  for (int pass = 0; pass < 5000; ++pass) {
    KeyString key = InKey(machine);
    Choice choice;
    choice.menu = bar.MenuPoll(key, text, flags);
    if (choice.menu < 0) {
      if (waits) WaitForInput(machine, 1000000);
      continue;
    }
    if (!pull) return choice;
    choice.item = 1;
    bar.MenuPull(text, flags, choice.menu, choice.item, key);
    choice.chosen = key != KeyString(1, 27);
    return choice;
  }
  return {};
}

int16_t MenuWanted(const std::vector<std::string>& reads, int gap, bool waits) {
  return RunMenus(reads, gap, false, waits).menu;
}

TEST(MenuInputSpeed, F10RightEnterOpensTheSecondMenuHoweverTheBytesCome) {
  const std::vector<std::string> events = {"\x1b[21~", "\x1b[C", "\r"};
  for (const bool waits : {false, true}) {
    ASSERT_EQ(MenuWanted(events, 300, waits), 1) << "waits " << waits;
    for (const auto& [how, reads] : Deliveries(events)) {
      EXPECT_EQ(MenuWanted(reads, 2, waits), 1) << how << ", waits " << waits;
    }
  }
}

TEST(MenuInputSpeed, AClickOnATitleInOneReadOpensIt) {
  const std::vector<std::string> events = {"\x1b[<0;36;1M", "\x1b[<0;36;1m"};
  for (const bool waits : {false, true}) {
    ASSERT_EQ(MenuWanted(events, 300, waits), 1) << "waits " << waits;
    for (const auto& [how, reads] : Deliveries(events)) {
      EXPECT_EQ(MenuWanted(reads, 2, waits), 1) << how << ", waits " << waits;
    }
  }
}

// Pressed on the Files title, dragged down to its second entry and released there: the entry is
// chosen, also when the terminal delivers all three reports in one read.
TEST(MenuInputSpeed, APressDragAndReleaseInOneReadChoosesTheEntry) {
  const std::vector<std::string> events = {"\x1b[<0;37;1M", "\x1b[<32;37;4M", "\x1b[<0;37;4m"};
  const Choice expected{1, 2, true};
  for (const bool waits : {false, true}) {
    ASSERT_EQ(RunMenus(events, 300, true, waits), expected) << "waits " << waits;
    for (const auto& [how, reads] : Deliveries(events)) {
      EXPECT_EQ(RunMenus(reads, 2, true, waits), expected) << how << ", waits " << waits;
    }
  }
}

}  // namespace
}  // namespace okapi::ui
