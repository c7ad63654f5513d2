// What each report shows, asked afresh from the probes every time a report is chosen.
#pragma once

#include "platform/machine.h"
#include "probes/display_adapter.h"
#include "probes/dos_guard.h"
#include "probes/memory_probes.h"
#include "reports/drive_report.h"
#include "reports/memory_report.h"
#include "reports/ports_report.h"
#include "reports/report_frame.h"
#include "reports/top_block.h"

namespace okapi::reports {

// The probes the reports ask, kept by the program for the run.
struct ReportProbes {
  platform::Machine& machine;
  probes::DosGuard& guard;
  probes::DisplayAdapter& adapter;
  probes::MemoryProbes& memory;
};

TopBlockFacts ReadTopBlock(ReportProbes& probes);
// The XMS texts are those made at start-up; the free figure shows while a driver is present.
MemoryReportFacts ReadMemoryReport(ReportProbes& probes, const XmsTexts& xms);
DriveReportFacts ReadDriveReport(ReportProbes& probes);
PortsReportFacts ReadPortsReport(ReportProbes& probes);

// The Equipment menu's entries, numbered as on the menu.
constexpr int16_t kMemoryReport = 1;
constexpr int16_t kDriveReport = 2;
constexpr int16_t kPortsReport = 3;

// Asks the probes afresh for report `choice` and draws the whole report through `out`.
void ShowReport(int16_t choice, ReportProbes& probes, const XmsTexts& xms, const ReportOutput& out);

}  // namespace okapi::reports
