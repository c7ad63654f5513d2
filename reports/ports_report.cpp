/*
 * Fills in the ports report. ShowPortsReport first draws the constant ports frame, then writes the
 * shared top block and the DOS version, then the port counts and the status of the three printer
 * ports. Every value goes to the same ReportOutput. The frame rewrites whole rows, so it must be
 * drawn before the values or it would cover them.
 */
#include "reports/ports_report.h"

#include <string>

#include "probes/ports.h"

namespace okapi::reports {

namespace {

constexpr int16_t kPortsChoice = 3;
constexpr int16_t kPrintersRow = 11;
constexpr int16_t kSerialRow = 12;
constexpr int16_t kCoprocessorRow = 13;
constexpr int16_t kFirstPortRow = 15;

}  // namespace

void ShowPortCounts(const PortsReportFacts& facts, const ReportOutput& out) {
  ShowValue(out, std::to_string(facts.printers), kPrintersRow, kValueColumn);
  ShowValue(out, std::to_string(facts.serial), kSerialRow, kValueColumn);
  ShowValue(out, facts.coprocessor ? "Installed" : "Not Installed", kCoprocessorRow, kValueColumn);
}

void ShowPrinterPorts(const PortsReportFacts& facts, const ReportOutput& out) {
  for (int16_t port = 0; port < 3; ++port) {
    std::string line1;
    std::string line2;
    probes::PrinterStatusText(facts.printer_status[port], line1, line2);
    // Each port takes three rows: two status lines and a divider. So port 0 writes rows 15 and 16,
    // port 1 rows 18 and 19, and port 2 rows 21 and 22, under the frame's "Parallel Port #n"
    // labels.
    const auto row = static_cast<int16_t>(kFirstPortRow + 3 * port);
    ShowValue(out, line1, row, kValueColumn);
    ShowValue(out, line2, static_cast<int16_t>(row + 1), kValueColumn);
  }
}

void ShowPortsReport(const PortsReportFacts& facts, const ReportOutput& out) {
  DrawPortsReport(out);
  ShowRomDate(facts.top, out);
  ShowConventional(facts.top, out);
  ShowExtended(facts.top, out);
  ShowExpanded(facts.top, out);
  ShowDosVersion(facts.top, kPortsChoice, out);
  ShowPortCounts(facts, out);
  ShowPrinterPorts(facts, out);
}

}  // namespace okapi::reports
