/*
 * Builds the three constant report frames from a few line kinds and writes frames and values
 * through a ReportOutput. Each line starts as 80 copies of one fill character, and box characters
 * and labels are then placed at 1-based columns. WithTopBlock puts the six shared rows first and
 * the report's own seventeen rows after them. Each frame is built on the first call and kept in a
 * function-local static. VideoPageOutput is one ReportOutput: it stores character and attribute
 * byte pairs straight into a text page.
 */
#include "reports/report_frame.h"

#include <initializer_list>
#include <utility>

namespace okapi::reports {

namespace {

constexpr int kWidth = 80;
constexpr int kLabelColumn = 3;
constexpr int kColonColumn = 25;

// Code page 437 box characters.
constexpr uint8_t kDoubleHorizontal = 205;
constexpr uint8_t kDoubleVertical = 186;
constexpr uint8_t kSingleHorizontal = 196;
constexpr uint8_t kSingleVertical = 179;
constexpr uint8_t kDoubleTopLeft = 201;
constexpr uint8_t kDoubleTopRight = 187;
constexpr uint8_t kDoubleBottomLeft = 200;
constexpr uint8_t kDoubleBottomRight = 188;
constexpr uint8_t kDoubleTeeDown = 203;
constexpr uint8_t kDoubleTeeUp = 202;
constexpr uint8_t kDoubleTeeRight = 204;
constexpr uint8_t kDoubleTeeLeft = 185;
constexpr uint8_t kDoubleWithSingleDown = 209;
constexpr uint8_t kDoubleWithSingleUp = 207;
constexpr uint8_t kDoubleVerticalSingleRight = 199;
constexpr uint8_t kDoubleVerticalSingleLeft = 182;

// Columns of the top block: the left pane ends at 30, the total and available columns are split
// at 62.
constexpr int kPaneColumn = 30;
constexpr int kSplitColumn = 62;

// An 80-character line, built by placing characters and words at 1-based columns.
class Line {
 public:
  // The line starts exactly kWidth characters long. Placing a word inside the 80 columns keeps
  // that width, because replace swaps out as many characters as it writes.
  explicit Line(uint8_t fill = ' ') : text_(kWidth, static_cast<char>(fill)) {}
  Line& At(int column, uint8_t character) {
    // Columns are 1-based, so column c is index c - 1.
    text_[column - 1] = static_cast<char>(character);
    return *this;
  }
  Line& At(int column, std::string_view words) {
    text_.replace(column - 1, words.size(), words);
    return *this;
  }
  // Both ends are inclusive: Run(2, 29, ...) writes 28 characters.
  Line& Run(int from, int to, uint8_t character) {
    for (int column = from; column <= to; ++column) At(column, character);
    return *this;
  }
  std::string Text() const { return text_; }

 private:
  std::string text_;
};

// Both edges of a line inside the frame.
Line Edged(uint8_t left = kDoubleVertical, uint8_t right = kDoubleVertical) {
  return Line().At(1, left).At(kWidth, right);
}

// A line of the top block's right part: the pane edge at 30 and the split at 62.
Line Paned(uint8_t left, uint8_t pane) {
  // Column 30 splits the left pane (ROM date, LIM version, page counts) from the memory figures,
  // and column 62 splits Total from Available. These match the tees TopLine and ClosingLine put at
  // the same columns.
  return Edged(left).At(kPaneColumn, pane).At(kSplitColumn, kSingleVertical);
}

std::string TopLine() {
  // Starts as a double-horizontal rule, then adds the corners and downward tees at columns 30 and
  // 62, where the Paned rows below start their verticals.
  return Line(kDoubleHorizontal)
      .At(1, kDoubleTopLeft)
      .At(kPaneColumn, kDoubleTeeDown)
      .At(kSplitColumn, kDoubleWithSingleDown)
      .At(kWidth, kDoubleTopRight)
      .Text();
}

std::string HeadingLine() {
  return Paned(kDoubleVertical, kDoubleVertical)
      .At(4, "ROM Date")
      .At(54, "Total")
      .At(65, "Available")
      .Text();
}

std::string ConventionalLine() {
  // Fills columns 2 to 29 with the double horizontal so the left pane gets a rule under the ROM
  // date. The right part keeps its label, and the tees at columns 1 and 30 join the rule to the
  // verticals.
  return Paned(kDoubleTeeRight, kDoubleTeeLeft)
      .Run(2, kPaneColumn - 1, kDoubleHorizontal)
      .At(31, "Conventioanl RAM")
      .Text();
}

std::string ExtendedLine() {
  return Paned(kDoubleVertical, kDoubleVertical)
      .At(4, "LIM Version")
      .At(31, "Extended     RAM")
      .Text();
}

std::string ExpandedLine() {
  return Paned(kDoubleVertical, kDoubleVertical)
      .At(4, "Number of Pages")
      .At(31, "Expanded     RAM")
      .Text();
}

std::string FreePagesLine() {
  return Paned(kDoubleVertical, kDoubleVertical).At(4, "Number of Free Pages").Text();
}

std::string LeftDosLine() {
  return Paned(kDoubleVertical, kDoubleVertical).At(4, "DOS Version").At(kColonColumn, ":").Text();
}

std::string ClosingLine() {
  // Mirrors TopLine with upward tees to close the top block's inner columns. The end pieces are
  // side tees rather than corners, because the outer frame runs on below.
  return Line(kDoubleHorizontal)
      .At(1, kDoubleTeeRight)
      .At(kPaneColumn, kDoubleTeeUp)
      .At(kSplitColumn, kDoubleWithSingleUp)
      .At(kWidth, kDoubleTeeLeft)
      .Text();
}

std::string Divider() {
  return Line(kDoubleHorizontal).At(1, kDoubleTeeRight).At(kWidth, kDoubleTeeLeft).Text();
}

std::string ThinDivider() {
  return Line(kSingleHorizontal)
      .At(1, kDoubleVerticalSingleRight)
      .At(kWidth, kDoubleVerticalSingleLeft)
      .Text();
}

std::string LabelLine(std::string_view label) {
  return Edged().At(kLabelColumn, label).At(kColonColumn, ":").Text();
}

std::string ColonLine() {
  return Edged().At(kColonColumn, ":").Text();
}

std::string BlankLine() {
  return Edged().Text();
}

std::string BottomLine() {
  return Line(kDoubleHorizontal).At(1, kDoubleBottomLeft).At(kWidth, kDoubleBottomRight).Text();
}

// Rows 2 to 7, the same in every report, followed by the report's own rows.
ReportFrame WithTopBlock(std::initializer_list<std::string> lower_rows) {
  // Every caller passes exactly 17 lower rows, so together with the six shared rows all 23 slots
  // of the frame are filled. lower_rows must hold no more than 17.
  ReportFrame frame;
  size_t index = 0;
  for (std::string line : {TopLine(), HeadingLine(), ConventionalLine(), ExtendedLine(),
                           ExpandedLine(), FreePagesLine()}) {
    // The shared rows take indices 0 to 5, which are screen rows 2 to 7; the report's own rows
    // continue from index 6 (row 8).
    frame[index++] = std::move(line);
  }
  for (const std::string& line : lower_rows) frame[index++] = line;
  return frame;
}

}  // namespace

const ReportFrame& MemoryReportFrame() {
  // The numbers beside the lines are screen rows, the same rows the Show functions write their
  // values on, such as row 9 for the DOS version at kValueColumn.
  static const ReportFrame kFrame = WithTopBlock({
      ClosingLine(),                    // 8
      LabelLine("DOS Version"),         // 9
      Divider(),                        // 10
      LabelLine("Monitor"),             // 11
      LabelLine("RAM"),                 // 12
      Divider(),                        // 13
      LabelLine("CPU Type"),            // 14
      Divider(),                        // 15
      LabelLine("XMS Version"),         // 16
      LabelLine("XMS Driver Version"),  // 17
      LabelLine("XMS RAM Total"),       // 18
      BlankLine(),                      // 19
      BlankLine(),                      // 20
      BlankLine(),                      // 21
      BlankLine(),                      // 22
      BlankLine(),                      // 23
      BottomLine(),                     // 24
  });
  return kFrame;
}

const ReportFrame& DriveReportFrame() {
  static const ReportFrame kFrame = WithTopBlock({
      LeftDosLine(),                        // 8
      ClosingLine(),                        // 9
      LabelLine("Drive A"),                 // 10
      LabelLine("Drive B"),                 // 11
      Divider(),                            // 12
      LabelLine("Total Disk Storage"),      // 13
      LabelLine("Used Storage Space"),      // 14
      LabelLine("Available Disk Storage"),  // 15
      ThinDivider(),                        // 16
      LabelLine("Clusters"),                // 17
      LabelLine("Sectors per Cluster"),     // 18
      LabelLine("Total Clusters"),          // 19
      ThinDivider(),                        // 20
      LabelLine("Logged Drive"),            // 21
      LabelLine("Current Directory Path"),  // 22
      LabelLine("Logged Disk Drive Type"),  // 23
      BottomLine(),                         // 24
  });
  return kFrame;
}

const ReportFrame& PortsReportFrame() {
  // Each port label line is followed by a ColonLine for the second status line and then a divider,
  // so the ports start three rows apart, at 15, 18 and 21.
  static const ReportFrame kFrame = WithTopBlock({
      ClosingLine(),                  // 8
      LabelLine("DOS Version"),       // 9
      Divider(),                      // 10
      LabelLine("Printer Ports"),     // 11
      LabelLine("Serial Ports"),      // 12
      LabelLine("Math CoProcessor"),  // 13
      Divider(),                      // 14
      LabelLine("Parallel Port #1"),  // 15
      ColonLine(),                    // 16
      Divider(),                      // 17
      LabelLine("Parallel Port #2"),  // 18
      ColonLine(),                    // 19
      Divider(),                      // 20
      LabelLine("Parallel Port #3"),  // 21
      ColonLine(),                    // 22
      BlankLine(),                    // 23
      BottomLine(),                   // 24
  });
  return kFrame;
}

void DrawReportFrame(const ReportFrame& frame, const ReportOutput& out) {
  // Frame index i lands on screen row i + 2, always at column 1 and in the frame attribute.
  int16_t row = kFirstFrameRow;
  for (const std::string& line : frame) out(line, row++, 1, kFrameAttr);
}

void DrawMemoryReport(const ReportOutput& out) {
  DrawReportFrame(MemoryReportFrame(), out);
}

void DrawDriveReport(const ReportOutput& out) {
  DrawReportFrame(DriveReportFrame(), out);
}

void DrawPortsReport(const ReportOutput& out) {
  DrawReportFrame(PortsReportFrame(), out);
}

ReportOutput VideoPageOutput(platform::Memory& memory, uint16_t segment, uint16_t page_offset) {
  return [&memory, segment, page_offset](std::string_view text, int16_t row, int16_t col,
                                         int16_t attr) {
    constexpr int32_t kTextAreaBytes = 0x8000;
    // Each cell is two bytes, character then attribute, and a row is 160 bytes. With page offset
    // 0, row 2 column 1 lands at 160, and row 3 column 28 at 320 + 54 = 374.
    int32_t offset = page_offset + (row - 1) * 2 * kWidth + 2 * (col - 1);
    for (const char character : text) {
      // Each cell is tested on its own, so a text that leaves the 32 KB area is cut at that cell.
      // The offset stays in 32 bits until after the test, so a position past 0x7FFF is dropped
      // rather than wrapped to the start of the segment.
      if (offset >= 0 && offset + 1 < kTextAreaBytes) {
        memory.Poke(segment, static_cast<uint16_t>(offset), static_cast<uint8_t>(character));
        memory.Poke(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(attr));
      }
      offset += 2;
    }
  };
}

void ShowValue(const ReportOutput& out, std::string_view text, int16_t row, int16_t col) {
  // A value differs from the frame only by its attribute: bright white over the frame's light
  // grey.
  out(text, row, col, kValueAttr);
}

}  // namespace okapi::reports
