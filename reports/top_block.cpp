/*
 * Formats the top block's figures and the DOS version and writes them over the frame at fixed rows
 * and columns. Versions become major.minor, memory becomes kilobytes with a trailing K, and EMS
 * pages are shown both as counts and at 16 KB a page. Figures in the Total and Available columns
 * are placed by their last column, so texts of different lengths still line up on the right.
 */
#include "reports/top_block.h"

#include "probes/memory_probes.h"

namespace okapi::reports {

namespace {

constexpr int16_t kRomDateRow = 3;
constexpr int16_t kRomDateColumn = 20;
constexpr int16_t kConventionalRow = 4;
constexpr int16_t kExtendedRow = 5;
constexpr int16_t kPagesRow = 6;
constexpr int16_t kFreePagesRow = 7;
constexpr int16_t kLimColumn = 25;
constexpr int16_t kConventionalColumn = 53;
// Where the "K" of a figure lands: conventional and extended figures end one column right of the
// expanded ones.
constexpr int16_t kTotalEnd = 57;
constexpr int16_t kAvailableEnd = 72;
constexpr int16_t kExpandedTotalEnd = 56;
constexpr int16_t kExpandedAvailableEnd = 71;

// A text whose last character lands in column `end`.
void ShowEndingAt(const ReportOutput& out, const std::string& text, int16_t row, int16_t end) {
  // The start column is end + 1 minus the length: " 640K" (5 characters) ending at 72 starts at
  // column 68.
  ShowValue(out, text, row, static_cast<int16_t>(end + 1 - static_cast<int>(text.size())));
}

// A page count: a blank and its digits, ending in column 27 for two and three digits.
void ShowPages(const ReportOutput& out, uint16_t pages, int16_t row) {
  // " 64" (3 characters) covers columns 25 to 27, and " 128" (4 characters) covers 24 to 27.
  ShowValue(out, " " + std::to_string(pages), row, pages < 100 ? kLimColumn : kLimColumn - 1);
}

}  // namespace

std::string VersionText(uint16_t version) {
  // The minor part is not padded, so 305 gives 3.5.
  return std::to_string(version / 100) + "." + std::to_string(version % 100);
}

std::string RomDateText(const std::array<uint8_t, 9>& rom) {
  const std::string text(rom.begin(), rom.end());
  return text[0] == ' ' ? text.substr(1) : text.substr(0, 8);
}

void ShowRomDate(const TopBlockFacts& facts, const ReportOutput& out) {
  ShowValue(out, RomDateText(facts.rom_date), kRomDateRow, kRomDateColumn);
}

void ShowConventional(const TopBlockFacts& facts, const ReportOutput& out) {
  ShowValue(out, " " + std::to_string(facts.conventional_k) + "K", kConventionalRow,
            kConventionalColumn);
  ShowEndingAt(out, " " + std::to_string(facts.available_k) + "K", kConventionalRow, kAvailableEnd);
}

void ShowExtended(const TopBlockFacts& facts, const ReportOutput& out) {
  if (facts.cpu_type < probes::kFirstCpuWithCmos) return;
  // No blank goes in front here, unlike the other figures: with 3072 the text 3072K runs from
  // column 53 to 57.
  ShowEndingAt(out, std::to_string(facts.extended_k) + "K", kExtendedRow, kTotalEnd);
}

void ShowExpanded(const TopBlockFacts& facts, const ReportOutput& out) {
  if (facts.ems_present == 0) return;
  ShowValue(out, VersionText(facts.ems_version), kExtendedRow, kLimColumn);
  ShowPages(out, facts.ems_total_pages, kPagesRow);
  ShowPages(out, facts.ems_free_pages, kFreePagesRow);
  // The count is widened to 32 bits before multiplying: 65535 pages times 16 is 1048560, more than
  // 16 bits can hold, while 64 pages show as 1024K.
  const uint32_t total_k = uint32_t{facts.ems_total_pages} * 16;
  const uint32_t free_k = uint32_t{facts.ems_free_pages} * 16;
  ShowEndingAt(out, " " + std::to_string(total_k) + "K", kPagesRow, kExpandedTotalEnd);
  ShowEndingAt(out, " " + std::to_string(free_k) + "K", kPagesRow, kExpandedAvailableEnd);
}

void ShowDosVersion(const TopBlockFacts& facts, int16_t choice, const ReportOutput& out) {
  const std::string text = VersionText(static_cast<uint16_t>(facts.dos_version));
  // Rows and columns follow each frame. The memory and ports frames have a DOS Version label line
  // at row 9 with values from column 28, while the drive frame puts the field in the left pane at
  // row 8.
  if (choice == 1 || choice == 3) ShowValue(out, text, 9, kValueColumn);
  if (choice == 2) ShowValue(out, text, 8, 26);
}

}  // namespace okapi::reports
