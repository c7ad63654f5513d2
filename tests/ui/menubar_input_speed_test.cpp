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

// Runs the main loop's polling (read a key, ask the menu bar) until a menu is wanted.
int16_t MenuWanted(const std::vector<std::string>& reads, int gap) {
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
    if (const int16_t menu = bar.MenuPoll(key, text, flags); menu >= 0) return menu;
  }
  return -1;
}

TEST(MenuInputSpeed, F10RightEnterOpensTheSecondMenuHoweverTheBytesCome) {
  const std::vector<std::string> events = {"\x1b[21~", "\x1b[C", "\r"};
  ASSERT_EQ(MenuWanted(events, 300), 1);
  for (const auto& [how, reads] : Deliveries(events)) EXPECT_EQ(MenuWanted(reads, 2), 1) << how;
}

TEST(MenuInputSpeed, AClickOnATitleInOneReadOpensIt) {
  const std::vector<std::string> events = {"\x1b[<0;36;1M", "\x1b[<0;36;1m"};
  ASSERT_EQ(MenuWanted(events, 300), 1);
  for (const auto& [how, reads] : Deliveries(events)) EXPECT_EQ(MenuWanted(reads, 2), 1) << how;
}

}  // namespace
}  // namespace okapi::ui
