// The program's spine: prepares screen and mouse, draws the start-up screen (menu bar, empty
// body, bottom line with title and clock), then polls for menu choices and dispatches them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filetools/file_tools.h"
#include "platform/machine.h"
#include "probes/display_adapter.h"
#include "probes/dos_guard.h"
#include "ui/console.h"
#include "ui/menubar.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::shell {

// The bottom line's clock, "mm-dd-yyyy   hh:mm:ss" (21 characters). Hundredths of 50 and more
// round the seconds up, carrying into minutes, hours and, at midnight, the date.
std::string ClockText(const platform::DosDate& date, const platform::DosTime& time);

// How a run ended: the exit code, and for a failed start the message to show.
struct Outcome {
  int exit_code = 0;
  std::string message;
};

class Okapi {
 public:
  explicit Okapi(platform::Machine& machine);

  // Start-up, then the main loop until Quit > DOS.
  Outcome Run();
  int MainMenuLoop();
  void TitleNotice();

  static constexpr const char* kTitle = "Okapi Version 5.0";
  static constexpr const char* kMakerNotice = "(c) 2026 The Okapi Team";

 private:
  void BuildMenuTables();
  void WriteClock();
  void RestoreMainScreen();
  // Runs the chosen entry; true when it ends the program.
  bool Dispatch(int16_t menu);
  // Files: the start-up file editor or the environment listing, from and back to the start-up
  // screen.
  void RunFileTool();

  platform::Machine& machine_;
  probes::DisplayAdapter adapter_;
  ui::Mouse mouse_;
  ui::Screen screen_;
  ui::Console console_;
  ui::MenuBar menu_bar_;
  ui::MenuText menu_text_;
  ui::MenuFlags menu_flags_;
  probes::DosGuard dos_guard_;
  filetools::FileTools file_tools_;
  std::vector<int16_t> MainScreenBuffer;
  int16_t ChoiceNumber = 0;
};

}  // namespace okapi::shell
