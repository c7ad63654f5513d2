// The ports report: the top block, the DOS version, the port counts, the coprocessor and the
// state of the printer on each of the three parallel ports.
#pragma once

#include <array>
#include <cstdint>

#include "reports/report_frame.h"
#include "reports/top_block.h"

namespace okapi::reports {

struct PortsReportFacts {
  TopBlockFacts top;
  int16_t printers = 0;  // EquipmentList
  int16_t serial = 0;
  bool coprocessor = false;
  std::array<uint8_t, 3> printer_status{};  // status byte of LPT1 to LPT3
};

// Rows 11 to 13: the port counts and "Installed" or "Not Installed".
void ShowPortCounts(const PortsReportFacts& facts, const ReportOutput& out);
// Rows 15/16, 18/19 and 21/22: two lines per parallel port.
void ShowPrinterPorts(const PortsReportFacts& facts, const ReportOutput& out);

// The whole report: frame, top block, DOS version, port counts and printers.
void ShowPortsReport(const PortsReportFacts& facts, const ReportOutput& out);

}  // namespace okapi::reports
