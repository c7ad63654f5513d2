/*
 * Draws the Equipment reports with no visible screen and collects their facts as JSON.
 * ReportSource probes the display adapter and the XMS driver once, at construction. DrawOffScreen
 * has reports::ShowReport write into kOffScreenPage of the adapter's segment, then reads back each
 * cell's character byte of the frame rows. FrameText turns those bytes into UTF-8 lines, or
 * ASCII-framed ones. ReportJson reads the three reports' facts directly and lays them out in a
 * fixed key order, using null where a figure is absent.
 */
#include "shell/report_export.h"

#include <nlohmann/json.hpp>

#include "platform/cp437.h"
#include "probes/disk_drives.h"
#include "probes/ports.h"
#include "probes/processor.h"
#include "reports/drive_report.h"
#include "reports/drive_texts.h"
#include "reports/ports_report.h"
#include "reports/top_block.h"
#include "shell/okapi.h"

namespace okapi::shell {

namespace {

using Json = nlohmann::ordered_json;

// Columns per row; each cell takes two bytes of video memory.
constexpr int kColumns = 80;
// The status byte of a port whose printer did not answer: the BIOS's time-out bit alone.
constexpr uint8_t kPrinterTimedOut = 0x01;
// Code page 437's box-drawing characters lie in one run, lines and corners of both weights.
constexpr uint8_t kFirstBoxDrawing = 0xB3;
constexpr uint8_t kLastBoxDrawing = 0xDA;
constexpr uint8_t kSingleVertical = 0xB3;
constexpr uint8_t kDoubleVertical = 0xBA;
constexpr uint8_t kSingleHorizontal = 0xC4;
constexpr uint8_t kDoubleHorizontal = 0xCD;

Json TopBlockJson(const reports::TopBlockFacts& top) {
  // null when no EMS driver answers. Otherwise pages are counted at 16 K each; for example, 64
  // pages give 1024 K.
  Json expanded = nullptr;
  if (top.ems_present != 0) {
    expanded = {{"version", reports::VersionText(top.ems_version)},
                {"total_pages", top.ems_total_pages},
                {"free_pages", top.ems_free_pages},
                {"total_k", uint32_t{top.ems_total_pages} * 16},
                {"free_k", uint32_t{top.ems_free_pages} * 16}};
  }
  Json extended = nullptr;
  // Below kFirstCpuWithCmos no extended figure is given, and the key holds null.
  if (top.cpu_type >= probes::kFirstCpuWithCmos) extended = top.extended_k;
  return {{"conventional_k", top.conventional_k},
          {"available_k", top.available_k},
          {"extended_k", extended},
          {"expanded", expanded}};
}

Json DriveJson(const reports::DriveFigures& drive) {
  const probes::DiskFigures& space = drive.space;
  // All four figures zero means the drive gave no answer, so every figure becomes null instead of
  // 0.
  const bool answered = space.bytes_per_sector != 0 || space.sectors_per_cluster != 0 ||
                        space.total_clusters != 0 || space.free_clusters != 0;
  auto figure = [answered](uint64_t value) { return answered ? Json(value) : Json(nullptr); };
  // The braces pick the initializer-list constructor, giving the two characters letter and ':', as
  // in "C:".
  return {{"drive", std::string{drive.letter, ':'}},
          {"directory",
           drive.directory.empty() ? Json(nullptr) : Json(reports::DirectoryText(drive.directory))},
          {"kind", reports::DriveClassText(drive.network, drive.removable)},
          {"total_bytes", figure(probes::TotalBytes(space))},
          {"used_bytes", figure(probes::UsedBytes(space))},
          {"free_bytes", figure(probes::FreeBytes(space))},
          {"bytes_per_sector", figure(space.bytes_per_sector)},
          {"sectors_per_cluster", figure(space.sectors_per_cluster)},
          {"total_clusters", figure(space.total_clusters)},
          {"free_clusters", figure(space.free_clusters)}};
}

Json PrintersJson(const reports::PortsReportFacts& ports) {
  Json printers = Json::array();
  // The three parallel ports, LPT1 to LPT3.
  for (int port = 0; port < 3; ++port) {
    std::string line1;
    std::string line2;
    probes::PrinterStatusText(ports.printer_status[port], line1, line2);
    Json text = Json::array();
    for (std::string* line : {&line1, &line2}) {
      // find_last_not_of returns npos on an all-blank line, and npos + 1 wraps to 0, so the erase
      // empties it. Empty lines are then left out of text.
      line->erase(line->find_last_not_of(' ') + 1);
      if (!line->empty()) text.push_back(*line);
    }
    printers.push_back({{"port", "LPT" + std::to_string(port + 1)},
                        {"status", ports.printer_status[port] == kPrinterTimedOut
                                       ? Json(nullptr)
                                       : Json(ports.printer_status[port])},
                        {"text", text}});
  }
  return printers;
}

}  // namespace

ReportSource::ReportSource(platform::Machine& machine)
    : machine_(machine), adapter_(machine), guard_(machine), memory_(machine) {
  // Called before any report is drawn; DrawOffScreen takes its segment from adapter_.VideoSegment.
  adapter_.AdapterType();
  // Reads the XMS figures once, as Okapi::Run does at start-up; ReportJson uses xms_present_ and
  // xms_record_ later.
  xms_present_ = memory_.XmsPresent() != 0;
  if (xms_present_) {
    memory_.XmsInfo(xms_record_);
    xms_texts_ = reports::MakeXmsTexts(xms_record_);
  }
}

reports::ReportFrame ReportSource::DrawOffScreen(int16_t choice) {
  reports::ReportProbes probes = Probes();
  const uint16_t segment = adapter_.VideoSegment;
  const reports::ReportOutput out =
      reports::VideoPageOutput(machine_.memory, segment, kOffScreenPage);
  reports::ShowReport(choice, probes, xms_texts_, out);
  reports::ReportFrame rows;
  for (int16_t row = reports::kFirstFrameRow; row <= reports::kLastFrameRow; ++row) {
    std::string& text = rows[row - reports::kFirstFrameRow];
    text.resize(kColumns);
    for (int column = 0; column < kColumns; ++column) {
      // Only the even byte of a cell, the character, is read; the attribute byte is skipped. For
      // example, row 2 column 0 gives 0x1000 + (1*80+0)*2 = 0x10A0.
      const auto offset =
          static_cast<uint16_t>(kOffScreenPage + ((row - 1) * kColumns + column) * 2);
      text[column] = static_cast<char>(machine_.memory.Peek(segment, offset));
    }
  }
  return rows;
}

std::optional<char> AsciiFrameCharacter(uint8_t code) {
  if (code < kFirstBoxDrawing || code > kLastBoxDrawing) return std::nullopt;
  if (code == kSingleHorizontal) return '-';
  if (code == kDoubleHorizontal) return '=';
  if (code == kSingleVertical || code == kDoubleVertical) return '|';
  return '+';  // a corner, a tee or a cross
}

std::string FrameText(const reports::ReportFrame& rows, FrameStyle style) {
  std::string text;
  for (const std::string& row : rows) {
    const size_t end = row.find_last_not_of(' ');
    // An all-blank row gives length 0 but still yields an empty line, so each row keeps its own
    // line.
    const size_t length = end == std::string::npos ? 0 : end + 1;
    for (size_t k = 0; k < length; ++k) {
      const auto code = static_cast<uint8_t>(row[k]);
      const std::optional<char> ascii =
          style == FrameStyle::kAscii ? AsciiFrameCharacter(code) : std::nullopt;
      if (ascii) {
        text += *ascii;
      } else {
        platform::AppendCp437AsUtf8(code, text);
      }
    }
    text += '\n';
  }
  return text;
}

std::string ReportSource::ReportText(int16_t choice, FrameStyle style) {
  return FrameText(DrawOffScreen(choice), style);
}

std::string ReportSource::ReportJson() {
  reports::ReportProbes probes = Probes();
  const reports::MemoryReportFacts memory = reports::ReadMemoryReport(probes, xms_texts_);
  const reports::DriveReportFacts drives = reports::ReadDriveReport(probes);
  const reports::PortsReportFacts ports = reports::ReadPortsReport(probes);

  Json xms = nullptr;
  if (xms_present_) {
    xms = {{"version", xms_texts_.XmsVersionText},
           {"driver", xms_texts_.XmsDriverText},
           {"free_k", memory.xms_present != 0 ? Json(xms_record_.LargestFreeK) : Json(nullptr)}};
  }
  Json video_memory = nullptr;
  // Video memory is given only for adapters that ShowsVideoMemory accepts, and is null otherwise.
  if (probes::ShowsVideoMemory(memory.monitor_type)) {
    video_memory = reports::VideoMemoryLine(memory.ega_memory_code);
  }
  Json diskettes = Json::array();
  for (const int16_t code : drives.floppy) diskettes.push_back(reports::FloppyTypeText(code));

  Json memory_json = TopBlockJson(memory.top);
  memory_json["xms"] = xms;
  // ordered_json keeps the keys in the order written here, so the output's order is fixed.
  const Json document = {
      {"version", Okapi::kTitle},
      {"bios_date", reports::RomDateText(memory.top.rom_date)},
      {"dos_version", reports::VersionText(static_cast<uint16_t>(memory.top.dos_version))},
      {"processor", probes::CpuTypeText(memory.top.cpu_type)},
      {"coprocessor", ports.coprocessor},
      {"display",
       {{"adapter", reports::MonitorTypeText(memory.monitor_type)},
        {"video_memory", video_memory}}},
      {"memory", memory_json},
      {"drives", {{"diskettes", diskettes}, {"current", DriveJson(drives.drive)}}},
      {"ports",
       {{"parallel", ports.printers},
        {"serial", ports.serial},
        {"printers", PrintersJson(ports)}}}};
  // Indented by 2 with non-ASCII kept as UTF-8; invalid UTF-8 is replaced rather than throwing.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace okapi::shell
