/*
 * Fills the drive report's rows at fixed screen positions. It draws the frame, shows the shared
 * top block and the DOS version, then the two diskette types and the current drive's figures. Each
 * space row shows one byte count three ways in adjacent columns: grouped bytes, kilobytes and
 * megabytes. The megabyte and directory texts are shortened to end by the frame's inner edge,
 * column 79.
 */
#include "reports/drive_report.h"

#include "reports/drive_texts.h"

namespace okapi::reports {

namespace {

// The report number passed to ShowDosVersion; the row constants are screen rows inside the frame.
constexpr int16_t kDriveChoice = 2;
constexpr int16_t kFirstFloppyRow = 10;
constexpr int16_t kTotalRow = 13;
constexpr int16_t kUsedRow = 14;
constexpr int16_t kFreeRow = 15;
constexpr int16_t kFreeClustersRow = 17;
constexpr int16_t kSectorsPerClusterRow = 18;
constexpr int16_t kTotalClustersRow = 19;
constexpr int16_t kLetterRow = 21;
constexpr int16_t kDirectoryRow = 22;
constexpr int16_t kClassRow = 23;
// The bytes text fills columns 28 to 49; one blank, then the kilobyte text (15 characters) and
// the megabyte text up to the frame's inner edge.
constexpr int16_t kKilobyteColumn = 51;
constexpr int16_t kMegabyteColumn = 66;
constexpr int16_t kInnerEdge = 79;
// 79 - 66 + 1 = 14 characters for the megabyte text.
constexpr size_t kMegabyteWidth = kInnerEdge - kMegabyteColumn + 1;
constexpr size_t kDirectoryWidth = kInnerEdge - kValueColumn + 1;
constexpr const char* kCutMark = "...";

// " <megabytes> Meg", its figure cut with "%" to its rightmost digits should it not fit.
std::string FittedMegabytes(uint64_t bytes) {
  std::string digits = std::to_string(bytes / 1024 / 1024);
  // Five characters go to the leading blank and " Meg", leaving 9 digits. Example: 12345678901 has
  // 11 digits, so it becomes "%45678901", its last 8 after the "%".
  const size_t room = kMegabyteWidth - 5;
  if (digits.size() > room) digits = "%" + digits.substr(digits.size() - (room - 1));
  return " " + digits + " Meg";
}

void ShowSpaceRow(const ReportOutput& out, uint64_t bytes, int16_t row) {
  ShowValue(out, BytesText(bytes), row, kValueColumn);
  ShowValue(out, KilobytesText(bytes), row, kKilobyteColumn);
  ShowValue(out, FittedMegabytes(bytes), row, kMegabyteColumn);
}

}  // namespace

// A longer directory becomes "..." plus its last kDirectoryWidth - 3 characters, exactly
// kDirectoryWidth in all.
std::string DirectoryText(const std::string& directory) {
  if (directory.size() <= kDirectoryWidth) return directory;
  const size_t keep = kDirectoryWidth - std::string(kCutMark).size();
  return kCutMark + directory.substr(directory.size() - keep);
}

void ShowFloppyTypes(const DriveReportFacts& facts, const ReportOutput& out) {
  for (int16_t drive = 0; drive < 2; ++drive) {
    // Drives 0 and 1 go to rows 10 and 11.
    ShowValue(out, FloppyTypeText(facts.floppy[drive]), kFirstFloppyRow + drive, kValueColumn);
  }
}

void ShowDriveFigures(const DriveFigures& drive, const ReportOutput& out) {
  // The letter and a colon, such as "C:".
  ShowValue(out, std::string{drive.letter, ':'}, kLetterRow, kValueColumn);
  ShowSpaceRow(out, probes::TotalBytes(drive.space), kTotalRow);
  ShowSpaceRow(out, probes::UsedBytes(drive.space), kUsedRow);
  ShowSpaceRow(out, probes::FreeBytes(drive.space), kFreeRow);
  ShowValue(out, std::to_string(drive.space.free_clusters), kFreeClustersRow, kValueColumn);
  ShowValue(out, std::to_string(drive.space.sectors_per_cluster), kSectorsPerClusterRow,
            kValueColumn);
  ShowValue(out, std::to_string(drive.space.total_clusters), kTotalClustersRow, kValueColumn);
  ShowValue(out, DirectoryText(drive.directory), kDirectoryRow, kValueColumn);
  ShowValue(out, DriveClassText(drive.network, drive.removable), kClassRow, kValueColumn);
}

void ShowDriveReport(const DriveReportFacts& facts, const ReportOutput& out) {
  DrawDriveReport(out);
  ShowRomDate(facts.top, out);
  ShowConventional(facts.top, out);
  ShowExtended(facts.top, out);
  ShowExpanded(facts.top, out);
  ShowDosVersion(facts.top, kDriveChoice, out);
  ShowFloppyTypes(facts, out);
  ShowDriveFigures(facts.drive, out);
}

}  // namespace okapi::reports
