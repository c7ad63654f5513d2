// The editor's help box (F1): a fixed text of 34 lines in four pages over the upper right part of
// the screen. Up/PgUp and Down/PgDn turn the pages cyclically; Escape closes the box, any other
// key closes it and is left for the editor, a left click closes it without reaching the editor.
// The screen under the box comes back exactly.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "editor/text_model.h"
#include "platform/machine.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::editor {

constexpr int kHelpLines = 34;
constexpr int kHelpLineLength = 57;
// Line n of the text is element n - 1: line 1 and 10 are the box's top and bottom border, lines
// 2 to 9 the first page, lines 11 to 18, 19 to 26 and 27 to 34 the other three.
const std::array<std::string, kHelpLines>& HelpText();

class HelpScreen {
 public:
  HelpScreen(platform::Machine& machine, ui::Screen& screen, ui::Mouse& mouse, ui::Console& console)
      : machine_(machine), screen_(screen), mouse_(mouse), console_(console) {}

  // Runs until the box is closed. MouseClicks counts the presses that closed it; `grab` learns
  // that a closing press may still be held.
  void ShowHelp(EditParams& p, MouseGrab& grab);

 private:
  // Lines first to first + count - 1 on consecutive rows from (row, 22), `cells` wide.
  void DrawLines(int first, int count, int row, int cells);

  platform::Machine& machine_;
  ui::Screen& screen_;
  ui::Mouse& mouse_;
  ui::Console& console_;
};

}  // namespace okapi::editor
