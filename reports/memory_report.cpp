/*
 * Builds and shows the memory report: the frame, the shared top block, the DOS version, the
 * display adapter with its video memory, the processor generation and the XMS figures.
 * MakeXmsTexts turns an XmsRecord into the three strings the report keeps. The Show functions
 * place their texts at fixed rows in the value column.
 */
#include "reports/memory_report.h"

#include <array>

#include "probes/display_adapter.h"
#include "probes/processor.h"

namespace okapi::reports {

namespace {

constexpr int16_t kMemoryChoice = 1;
constexpr int16_t kMonitorRow = 11;
constexpr int16_t kVideoMemoryRow = 12;
constexpr int16_t kCpuRow = 14;
constexpr int16_t kXmsVersionRow = 16;
constexpr int16_t kXmsDriverRow = 17;
constexpr int16_t kXmsFreeRow = 18;

}  // namespace

XmsTexts MakeXmsTexts(const probes::XmsRecord& record) {
  // The largest free block with "K" appended, for example 15360 gives "15360K".
  return {VersionText(record.XmsVersion), VersionText(record.DriverRevision),
          std::to_string(record.LargestFreeK) + "K"};
}

std::string MonitorTypeText(int16_t monitor_type) {
  // Listed in code order, each entry at index code - kMonochrome.
  static constexpr std::array<const char*, probes::kIbm8514> kTexts{
      "Monochrome Adapter",
      "Hercules Adapter",
      "CGA Adapter",
      "EGA Adapter with Monochrome Monitor",
      "EGA Adapter with Color Monitor",
      "VGA Adapter with Monochrome Monitor",
      "VGA Adapter with Color Monitor",
      "MCGA Adapter with Monochrome Monitor",
      "MCGA Adapter with Color Monitor",
      "EGA Adapter with CGA Color Monitor",
      "IBM 8514/A Adapter",
  };
  // Codes outside kMonochrome to kIbm8514 give an empty text.
  if (monitor_type < probes::kMonochrome || monitor_type > probes::kIbm8514) return {};
  return kTexts[monitor_type - probes::kMonochrome];
}

std::string VideoMemoryLine(int16_t ega_memory_code) {
  // Example: code 4 gives "with at least 256K".
  return "with at least " + std::to_string(64 * ega_memory_code) + "K";
}

void ShowMonitor(const MemoryReportFacts& facts, const ReportOutput& out) {
  ShowValue(out, MonitorTypeText(facts.monitor_type), kMonitorRow, kValueColumn);
  // Row 12 is written only for the adapter types ShowsVideoMemory accepts.
  if (probes::ShowsVideoMemory(facts.monitor_type)) {
    ShowValue(out, VideoMemoryLine(facts.ega_memory_code), kVideoMemoryRow, kValueColumn);
  }
}

void ShowCpuType(const MemoryReportFacts& facts, const ReportOutput& out) {
  ShowValue(out, probes::CpuTypeText(facts.top.cpu_type), kCpuRow, kValueColumn);
}

void ShowXmsTexts(const MemoryReportFacts& facts, const ReportOutput& out) {
  ShowValue(out, facts.xms.XmsVersionText, kXmsVersionRow, kValueColumn);
  ShowValue(out, facts.xms.XmsDriverText, kXmsDriverRow, kValueColumn);
  // The version rows are always written; the free row only while xms_present is nonzero.
  if (facts.xms_present != 0) ShowValue(out, facts.xms.XmsFreeText, kXmsFreeRow, kValueColumn);
}

void ShowMemoryReport(const MemoryReportFacts& facts, const ReportOutput& out) {
  DrawMemoryReport(out);
  ShowRomDate(facts.top, out);
  // The top block rows are shown here with expanded first and conventional last, the reverse of
  // the drive report's order.
  ShowExpanded(facts.top, out);
  ShowExtended(facts.top, out);
  ShowConventional(facts.top, out);
  ShowDosVersion(facts.top, kMemoryChoice, out);
  ShowMonitor(facts, out);
  ShowCpuType(facts, out);
  ShowXmsTexts(facts, out);
}

}  // namespace okapi::reports
