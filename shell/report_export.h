// The Equipment reports without a screen: each report drawn by the screen's own routines into a
// video page that is not shown and read back as text, and the facts behind them as JSON.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "probes/display_adapter.h"
#include "probes/dos_guard.h"
#include "probes/memory_probes.h"
#include "reports/memory_report.h"
#include "reports/report_facts.h"
#include "reports/report_frame.h"

namespace okapi::shell {

// How the frames of the reports come out as text: as the screen shows them, or in plain ASCII
// (+ at corners and joints, - and = for single and double lines, | for both kinds of upright).
enum class FrameStyle { kBoxDrawing, kAscii };

// Where the reports are drawn: page 1 of the adapter's text segment (the screen shows page 0).
constexpr uint16_t kOffScreenPage = 0x1000;

// The probes the reports ask, and the XMS driver's figures read once, as at start-up.
class ReportSource {
 public:
  explicit ReportSource(platform::Machine& machine);

  // Rows 2 to 24 of report `choice` (1 Memory, 2 CPU, 3 Printers), 80 code page 437
  // characters each, as the screen would show them.
  reports::ReportFrame DrawOffScreen(int16_t choice);
  // The same rows in UTF-8, trailing blanks trimmed, one line each.
  std::string ReportText(int16_t choice, FrameStyle style = FrameStyle::kBoxDrawing);
  // The facts of all three reports as one JSON document (ending in a newline).
  std::string ReportJson();

 private:
  reports::ReportProbes Probes() { return {machine_, guard_, adapter_, memory_}; }

  platform::Machine& machine_;
  probes::DisplayAdapter adapter_;
  probes::DosGuard guard_;
  probes::MemoryProbes memory_;
  bool xms_present_ = false;
  probes::XmsRecord xms_record_;
  reports::XmsTexts xms_texts_;
};

// Code page 437 rows as UTF-8 lines without trailing blanks; in the ASCII style every box-drawing
// character becomes its ASCII stand-in, one for one, so the columns stay where they were.
std::string FrameText(const reports::ReportFrame& rows, FrameStyle style = FrameStyle::kBoxDrawing);
// The ASCII stand-in of a code page 437 box-drawing character; none for any other code.
std::optional<char> AsciiFrameCharacter(uint8_t code);

}  // namespace okapi::shell
