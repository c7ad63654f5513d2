// FILEVIEW's viewer of the environment listing: the browser over rows 2 to 24 with the prompt on
// row 25, until Escape.
#pragma once

#include <string>

#include "filetools/file_browser.h"
#include "filetools/file_copy.h"
#include "platform/machine.h"
#include "probes/dos_guard.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::filetools {

constexpr std::string_view kEscapePrompt = "Press Escape to quit ";
constexpr int16_t kPromptRow = 25;
constexpr int16_t kPromptColumn = 25;
constexpr int16_t kPromptAttr = 15;
constexpr int16_t kViewAttr = 30;
constexpr uint16_t kViewTabWidth = 8;

class FileView {
 public:
  FileView(platform::Machine& machine, ui::Screen& screen, ui::Mouse& mouse, ui::Console& console,
           FileRoutines& files, probes::DosGuard& guard)
      : machine_(machine),
        screen_(screen),
        mouse_(mouse),
        console_(console),
        browser_(machine, screen, mouse, files, guard) {}

  // Shows the listing file `name` until Escape. A file that cannot be shown is reported in a
  // message box instead.
  void ShowComspecFile(const std::string& name);

 private:
  platform::Machine& machine_;
  ui::Screen& screen_;
  ui::Mouse& mouse_;
  ui::Console& console_;
  FileBrowser browser_;
};

}  // namespace okapi::filetools
