// What each report shows, asked afresh from the probes every time a report is chosen.
#pragma once

#include "platform/machine.h"
#include "probes/display_adapter.h"
#include "probes/dos_guard.h"
#include "probes/memory_probes.h"
#include "reports/drive_report.h"
#include "reports/memory_report.h"
#include "reports/ports_report.h"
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

}  // namespace okapi::reports
