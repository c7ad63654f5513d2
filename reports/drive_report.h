// The drive report: the top block, the DOS version, the two diskette drives and the space,
// geometry, directory and kind of the current drive.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "probes/disk_drives.h"
#include "reports/report_frame.h"
#include "reports/top_block.h"

namespace okapi::reports {

// What the probes answered for the current drive; a drive that cannot answer gives zeros and an
// empty directory.
struct DriveFigures {
  char letter = 'C';          // CurrentDrive
  probes::DiskFigures space;  // DiskFree
  std::string directory;      // CurrentDirectory
  int16_t network = 0;        // IsNetworkDrive
  int16_t removable = 0;      // IsRemovableDrive
};

struct DriveReportFacts {
  TopBlockFacts top;
  std::array<int16_t, 2> floppy{};  // FloppyType of drives 0 and 1
  DriveFigures drive;
};

// The directory as it fits between column 28 and the frame: a longer one keeps its end after
// "...".
std::string DirectoryText(const std::string& directory);

void ShowFloppyTypes(const DriveReportFacts& facts, const ReportOutput& out);
void ShowDriveFigures(const DriveFigures& drive, const ReportOutput& out);

// The whole report: frame, top block, DOS version, diskette rows and the current drive.
void ShowDriveReport(const DriveReportFacts& facts, const ReportOutput& out);

}  // namespace okapi::reports
