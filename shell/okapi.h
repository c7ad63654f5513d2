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
#include "probes/memory_probes.h"
#include "reports/memory_report.h"
#include "shell/version.h"
#include "ui/console.h"
#include "ui/menubar.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::shell {

// The bottom line's clock, "mm-dd-yyyy   hh:mm:ss" (21 characters). Hundredths of 50 and more
// round the seconds up, carrying into minutes, hours and, at midnight, the date.
std::string ClockText(const platform::DosDate& date, const platform::DosTime& time);

// Microseconds from a reading of the time until the clock text made from it changes: at the next
// half second, where the hundredths round the seconds up. The change comes within a hundredth of
// that moment, as the reading's hundredths are whole; one millisecond more lets the next reading
// find it made.
uint32_t MicrosToClockChange(const platform::DosTime& time);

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

  static constexpr const char* kTitle = kVersionTitle;
  static constexpr const char* kMakerNotice = "(c) 2026 Okapi Team";

 private:
  void BuildMenuTables();
  // Writes the clock; returns the microseconds until its text changes.
  uint32_t WriteClock();
  void RestoreMainScreen();
  // Runs the chosen entry; true when it ends the program.
  bool Dispatch(int16_t menu);
  // Draws the Equipment report of item `choice` (1 Memory, 2 CPU, 3 Printers) over the restored
  // start-up screen, with the figures asked afresh.
  void ShowReport(int16_t choice);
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
  probes::DosGuard dos_guard_;  // the one guard of the machine, for probes and file tools
  probes::MemoryProbes memory_probes_;
  // The XMS driver's figures, read once at start-up; empty without a driver.
  reports::XmsTexts xms_texts_;
  filetools::FileTools file_tools_;
  std::vector<int16_t> MainScreenBuffer;
  int16_t ChoiceNumber = 0;

  // What the shown clock text depends on: the date and time to the second, and whether the
  // hundredths round the second up.
  struct ClockReading {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    bool rounds_up = false;
    bool operator==(const ClockReading&) const = default;
  };
  ClockReading clock_reading_;
  std::string clock_text_;
};

}  // namespace okapi::shell
