// The frames of the three Equipment reports: 23 constant rows of 80 code page 437 characters
// (screen rows 2 to 24) built from a few line kinds, and where the reports write.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/memory.h"

namespace okapi::reports {

constexpr int16_t kFrameAttr = 7;   // light grey on black
constexpr int16_t kValueAttr = 15;  // bright white on black
constexpr int16_t kFirstFrameRow = 2;
constexpr int16_t kLastFrameRow = 24;
constexpr int16_t kValueColumn = 28;  // where the values of the label lines start

// Where a report writes: a text at a 1-based row and column in an attribute. The program binds
// it to the screen; any video page or buffer will do, and nothing here reads input.
using ReportOutput =
    std::function<void(std::string_view text, int16_t row, int16_t col, int16_t attr)>;

// An output that stores straight into text video memory: the page starting at `page_offset` of
// `segment`, 80 columns of character and attribute bytes, a text running on into the next row
// as on the screen. Stores beyond the segment's 32 KB text area are dropped.
ReportOutput VideoPageOutput(platform::Memory& memory, uint16_t segment, uint16_t page_offset);

// Rows 2 to 24 of a report, each exactly 80 characters.
using ReportFrame = std::array<std::string, kLastFrameRow - kFirstFrameRow + 1>;

const ReportFrame& MemoryReportFrame();
const ReportFrame& DriveReportFrame();
const ReportFrame& PortsReportFrame();

// Writes each row of the frame at column 1 in the frame attribute, from row 2 down.
void DrawReportFrame(const ReportFrame& frame, const ReportOutput& out);
void DrawMemoryReport(const ReportOutput& out);
void DrawDriveReport(const ReportOutput& out);
void DrawPortsReport(const ReportOutput& out);

// A value in the value attribute.
void ShowValue(const ReportOutput& out, std::string_view text, int16_t row, int16_t col);

}  // namespace okapi::reports
