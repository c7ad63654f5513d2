// The Memory report: the top block, the DOS version, the display adapter with its video memory,
// the processor generation and the XMS driver's figures.
#pragma once

#include <cstdint>
#include <string>

#include "probes/display_adapter.h"
#include "probes/memory_probes.h"
#include "reports/report_frame.h"
#include "reports/top_block.h"

namespace okapi::reports {

// The XMS driver's figures as the program keeps them from start-up: version and revision as
// "major.minor" and the largest free block as "<KB>K". All empty without a driver.
struct XmsTexts {
  std::string XmsVersionText;
  std::string XmsDriverText;
  std::string XmsFreeText;
};
XmsTexts MakeXmsTexts(const probes::XmsRecord& record);

struct MemoryReportFacts {
  TopBlockFacts top;
  int16_t monitor_type = probes::kVgaColor;  // AdapterType
  int16_t ega_memory_code = 0;               // EgaMemoryCode
  XmsTexts xms;
  int16_t xms_present = 0;  // XmsPresent when the report is drawn
};

// The name of a MonitorType code, kMonochrome to kIbm8514; empty for any other number.
std::string MonitorTypeText(int16_t monitor_type);
// "with at least <64 x code>K", shown for the types probes::ShowsVideoMemory names.
std::string VideoMemoryLine(int16_t ega_memory_code);

void ShowMonitor(const MemoryReportFacts& facts, const ReportOutput& out);
void ShowCpuType(const MemoryReportFacts& facts, const ReportOutput& out);
// Rows 16 to 18; the free figure only while a driver is present.
void ShowXmsTexts(const MemoryReportFacts& facts, const ReportOutput& out);

// The whole report: frame, top block, DOS version, monitor, processor and XMS rows.
void ShowMemoryReport(const MemoryReportFacts& facts, const ReportOutput& out);

}  // namespace okapi::reports
