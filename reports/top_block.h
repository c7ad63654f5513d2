// The block every report starts with (rows 3 to 7: ROM date, conventional, extended and
// expanded memory) and the DOS version field, written from the probes' answers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "reports/report_frame.h"

namespace okapi::reports {

// The probes' answers the top block shows.
struct TopBlockFacts {
  std::array<uint8_t, 9> rom_date{};  // the ROM bytes F000:FFF5 to F000:FFFD
  uint16_t conventional_k = 0;        // ConventionalK
  int32_t available_k = 0;            // AvailableK
  int16_t cpu_type = 86;              // CpuType
  uint16_t extended_k = 0;            // ExtendedK, shown on a 286 or later
  int16_t ems_present = 0;            // EmsPresent
  uint16_t ems_version = 0;           // EmsVersion
  uint16_t ems_total_pages = 0;       // EmsTotalPages
  uint16_t ems_free_pages = 0;        // EmsFreePages
  int16_t dos_version = 0;            // DosVersion
};

// major x 100 + minor as "major.minor", without blanks or leading zeros: 330 gives 3.30, 500
// gives 5.0, 401 gives 4.1.
std::string VersionText(uint16_t version);

// The 8-character BIOS date of the 9 ROM bytes: the first dropped when it is a blank, else the
// last.
std::string RomDateText(const std::array<uint8_t, 9>& rom);

void ShowRomDate(const TopBlockFacts& facts, const ReportOutput& out);
void ShowConventional(const TopBlockFacts& facts, const ReportOutput& out);
void ShowExtended(const TopBlockFacts& facts, const ReportOutput& out);
void ShowExpanded(const TopBlockFacts& facts, const ReportOutput& out);
// choice is the Equipment item of the report on screen: 1 Memory and 3 Printers write at row 9,
// 2 (the drive report) at row 8; any other choice writes nothing.
void ShowDosVersion(const TopBlockFacts& facts, int16_t choice, const ReportOutput& out);

}  // namespace okapi::reports
