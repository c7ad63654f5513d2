/*
 * Golden-screen tests of the memory, drive and ports reports. Each test builds a facts record from
 * the Fixed* helpers, sometimes edited, and passes it to a Show* function. An output callback
 * prints into ui::Screen on a FakeMachine, and rows 2 to 24 are compared with golden rows. A
 * golden row pairs the text as a user reads it, with box characters in Unicode that Cp437 turns
 * into screen bytes, and an attribute map. The fixture first paints a start-up-like screen, so
 * each full report is also checked to repaint the whole body and leave rows 1 and 25 alone.
 * Further tests call ShowExpanded, ShowDosVersion, DirectoryText and MakeXmsTexts on single rows
 * and edge values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fake/fake_machine.h"
#include "probes/display_adapter.h"
#include "reports/drive_report.h"
#include "reports/memory_report.h"
#include "reports/ports_report.h"
#include "reports/report_frame.h"
#include "tests/support/case_table.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::reports {
namespace {

using platform::FakeMachine;
using test_support::EachCase;

// One screen row as a user reads it (box characters as Unicode) and its attributes: "." for
// the frame's 7, "#" for a value's 15.
struct GoldenRow {
  // UTF-8 text that must come to exactly 80 bytes once converted.
  const char* text;
  // Exactly 80 characters. Any attribute other than 7 or 15 reads as "?" and fails the match.
  const char* attrs;
};

// The code page 437 bytes of a row written with Unicode box characters.
std::string Cp437(std::string_view utf8) {
  struct Glyph {
    char32_t unicode;
    uint8_t cp437;
  };
  // Only the box and fraction characters the goldens use. Any other non-ASCII character becomes
  // "?", so it shows as a text mismatch while the length still comes out right.
  static constexpr Glyph kGlyphs[] = {
      {U'═', 205}, {U'║', 186}, {U'─', 196}, {U'│', 179}, {U'╔', 201}, {U'╗', 187},
      {U'╚', 200}, {U'╝', 188}, {U'╦', 203}, {U'╩', 202}, {U'╠', 204}, {U'╣', 185},
      {U'╤', 209}, {U'╧', 207}, {U'╟', 199}, {U'╢', 182}, {U'¼', 172}, {U'½', 171},
  };
  std::string bytes;
  // Lead bytes from 0xE0 start three-byte sequences and from 0xC0 two-byte ones, and each
  // following byte adds six bits. "═" is E2 95 90: 2, then (2 << 6) | 0x15 = 0x95, then (0x95 <<
  // 6) | 0x10 = 0x2550.
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    char32_t code = lead;
    int length = 1;
    if (lead >= 0xE0) {
      code = lead & 0x0F;
      length = 3;
    } else if (lead >= 0xC0) {
      code = lead & 0x1F;
      length = 2;
    }
    for (int k = 1; k < length; ++k)
      code = (code << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += length;
    // ASCII passes through unchanged.
    if (code < 0x80) {
      bytes += static_cast<char>(code);
      continue;
    }
    char mapped = '?';
    // There is no break, but the entries are distinct, so at most one matches.
    for (const Glyph& glyph : kGlyphs) {
      if (glyph.unicode == code) mapped = static_cast<char>(glyph.cp437);
    }
    bytes += mapped;
  }
  return bytes;
}

// Rows 2-7 are the top block shared by all three reports, filled from FixedTopBlock. EMS version
// 400 shows as "4.0", and 64 and 20 pages show as 1024K and 320K at 16 K a page. Below that, DOS
// 500 shows as "5.0", then the VGA colour monitor with memory code 4, CPU 486 as "80486", and the
// three XMS texts as given. "#" marks each cell a value is written to, padding included.
const GoldenRow kMemoryGolden[] = {
    {"╔════════════════════════════╦═══════════════════════════════╤═════════════════╗",
     "................................................................................"},
    {"║  ROM Date        04/30/91  ║                       Total   │  Available      ║",
     "...................########....................................................."},
    {"╠════════════════════════════╣Conventioanl RAM       640K    │      571K       ║",
     "....................................................#####..........#####........"},
    {"║  LIM Version          4.0  ║Extended     RAM     15360K    │                 ║",
     "........................###........................######......................."},
    {"║  Number of Pages       64  ║Expanded     RAM     1024K     │     320K        ║",
     "........................###.......................######..........#####........."},
    {"║  Number of Free Pages  20  ║                               │                 ║",
     "........................###....................................................."},
    {"╠════════════════════════════╩═══════════════════════════════╧═════════════════╣",
     "................................................................................"},
    {"║ DOS Version           :  5.0                                                 ║",
     "...........................###.................................................."},
    {"╠══════════════════════════════════════════════════════════════════════════════╣",
     "................................................................................"},
    {"║ Monitor               :  VGA Adapter with Color Monitor                      ║",
     "...........................##############################......................."},
    {"║ RAM                   :  with at least 256K                                  ║",
     "...........................##################..................................."},
    {"╠══════════════════════════════════════════════════════════════════════════════╣",
     "................................................................................"},
    {"║ CPU Type              :  80486                                               ║",
     "...........................#####................................................"},
    {"╠══════════════════════════════════════════════════════════════════════════════╣",
     "................................................................................"},
    {"║ XMS Version           :  3.0                                                 ║",
     "...........................###.................................................."},
    {"║ XMS Driver Version    :  3.95                                                ║",
     "...........................####................................................."},
    {"║ XMS RAM Total         :  15296K                                              ║",
     "...........................######..............................................."},
    {"║                                                                              ║",
     "................................................................................"},
    {"║                                                                              ║",
     "................................................................................"},
    {"║                                                                              ║",
     "................................................................................"},
    {"║                                                                              ║",
     "................................................................................"},
    {"║                                                                              ║",
     "................................................................................"},
    {"╚══════════════════════════════════════════════════════════════════════════════╝",
     "................................................................................"},
};

// The drive screen adds a DOS row inside the top block, showing 330 as "3.30". Drive C's 4096-byte
// clusters give 1,000,000 * 4096 = 4,096,000,000 total and 250,000 * 4096 = 1,024,000,000 free,
// with used as the difference. Meg figures truncate: 1,024,000,000 / 1,048,576 is 976.56, shown as
// 976. The Clusters row shows the free count.
const GoldenRow kDriveGolden[] = {
    {"╔════════════════════════════╦═══════════════════════════════╤═════════════════╗",
     "................................................................................"},
    {"║  ROM Date        04/30/91  ║                       Total   │  Available      ║",
     "...................########....................................................."},
    {"╠════════════════════════════╣Conventioanl RAM       640K    │      571K       ║",
     "....................................................#####..........#####........"},
    {"║  LIM Version          4.0  ║Extended     RAM     15360K    │                 ║",
     "........................###........................######......................."},
    {"║  Number of Pages       64  ║Expanded     RAM     1024K     │     320K        ║",
     "........................###.......................######..........#####........."},
    {"║  Number of Free Pages  20  ║                               │                 ║",
     "........................###....................................................."},
    {"║  DOS Version          :3.30║                               │                 ║",
     ".........................####..................................................."},
    {"╠════════════════════════════╩═══════════════════════════════╧═════════════════╣",
     "................................................................................"},
    {"║ Drive A               :  80 Track 1.44 MB 3½ disk                            ║",
     "...........................########################............................."},
    {"║ Drive B               :  Not Installed                                       ║",
     "...........................#############........................................"},
    {"╠══════════════════════════════════════════════════════════════════════════════╣",
     "................................................................................"},
    {"║ Total Disk Storage    :     4,096,000,000 Bytes     4,000,000 K 3906 Meg     ║",
     "...........................######################.########################......"},
    {"║ Used Storage Space    :     3,072,000,000 Bytes     3,000,000 K 2929 Meg     ║",
     "...........................######################.########################......"},
    {"║ Available Disk Storage:     1,024,000,000 Bytes     1,000,000 K 976 Meg      ║",
     "...........................######################.#######################......."},
    {"╟──────────────────────────────────────────────────────────────────────────────╢",
     "................................................................................"},
    {"║ Clusters              :  250000                                              ║",
     "...........................######..............................................."},
    {"║ Sectors per Cluster   :  8                                                   ║",
     "...........................#...................................................."},
    {"║ Total Clusters        :  1000000                                             ║",
     "...........................#######.............................................."},
    {"╟──────────────────────────────────────────────────────────────────────────────╢",
     "................................................................................"},
    {"║ Logged Drive          :  C:                                                  ║",
     "...........................##..................................................."},
    {"║ Current Directory Path:  \\OKAPI\\REPORTS                                      ║",
     "...........................##############......................................."},
    {"║ Logged Disk Drive Type:  Fixed Drive                                         ║",
     "...........................###########.........................................."},
    {"╚══════════════════════════════════════════════════════════════════════════════╝",
     "................................................................................"},
};

// Port 1 reads 0x90 (On Line), port 2 reads 0xB0 (On Line but Out Of Paper) and port 3 reads 0x00
// (Not Available). The highlighted runs of 42 and 41, 43 and 42, and 42 and 41 cells are the
// padded widths PrinterResultLines gives, so padding spaces carry attribute 15.
const GoldenRow kPortsGolden[] = {
    {"╔════════════════════════════╦═══════════════════════════════╤═════════════════╗",
     "................................................................................"},
    {"║  ROM Date        04/30/91  ║                       Total   │  Available      ║",
     "...................########....................................................."},
    {"╠════════════════════════════╣Conventioanl RAM       640K    │      571K       ║",
     "....................................................#####..........#####........"},
    {"║  LIM Version          4.0  ║Extended     RAM     15360K    │                 ║",
     "........................###........................######......................."},
    {"║  Number of Pages       64  ║Expanded     RAM     1024K     │     320K        ║",
     "........................###.......................######..........#####........."},
    {"║  Number of Free Pages  20  ║                               │                 ║",
     "........................###....................................................."},
    {"╠════════════════════════════╩═══════════════════════════════╧═════════════════╣",
     "................................................................................"},
    {"║ DOS Version           :  4.1                                                 ║",
     "...........................###.................................................."},
    {"╠══════════════════════════════════════════════════════════════════════════════╣",
     "................................................................................"},
    {"║ Printer Ports         :  1                                                   ║",
     "...........................#...................................................."},
    {"║ Serial Ports          :  2                                                   ║",
     "...........................#...................................................."},
    {"║ Math CoProcessor      :  Installed                                           ║",
     "...........................#########............................................"},
    {"╠══════════════════════════════════════════════════════════════════════════════╣",
     "................................................................................"},
    {"║ Parallel Port #1      :  Available                                           ║",
     "...........................##########################################..........."},
    {"║                       :  On Line                                             ║",
     "...........................#########################################............"},
    {"╠══════════════════════════════════════════════════════════════════════════════╣",
     "................................................................................"},
    {"║ Parallel Port #2      :  Available                                           ║",
     "...........................###########################################.........."},
    {"║                       :  On Line  but  Out Of Paper                          ║",
     "...........................##########################################..........."},
    {"╠══════════════════════════════════════════════════════════════════════════════╣",
     "................................................................................"},
    {"║ Parallel Port #3      :  Not Available                                       ║",
     "...........................##########################################..........."},
    {"║                       :                                                      ║",
     "...........................#########################################............"},
    {"║                                                                              ║",
     "................................................................................"},
    {"╚══════════════════════════════════════════════════════════════════════════════╝",
     "................................................................................"},
};

// The top-block facts common to all three goldens. An ems_present of -1 is how EmsPresent reports
// a found manager.
TopBlockFacts FixedTopBlock() {
  TopBlockFacts top;
  const std::string rom = "04/30/91";
  std::copy(rom.begin(), rom.end(), top.rom_date.begin());
  top.rom_date[8] = 0;
  top.conventional_k = 640;
  top.available_k = 571;
  top.cpu_type = 486;
  top.extended_k = 15360;
  top.ems_present = -1;
  top.ems_version = 400;
  top.ems_total_pages = 64;
  top.ems_free_pages = 20;
  top.dos_version = 500;
  return top;
}

// The monitor type, memory code and XMS texts fill rows 11, 12 and 16-18. An xms_present of -1 is
// what lets the XMS RAM Total row show.
MemoryReportFacts FixedMemoryReport() {
  MemoryReportFacts facts;
  facts.top = FixedTopBlock();
  facts.monitor_type = probes::kVgaColor;
  facts.ega_memory_code = 4;
  facts.xms = {"3.0", "3.95", "15296K"};
  facts.xms_present = -1;
  return facts;
}

// DOS 330 shows a two-digit minor. Floppy codes 4 and 0 describe drives A and B. Network and
// removable keep their defaults, which the golden shows as Fixed Drive.
DriveReportFacts FixedDriveReport() {
  DriveReportFacts facts;
  facts.top = FixedTopBlock();
  facts.top.dos_version = 330;
  facts.floppy = {4, 0};
  facts.drive.letter = 'C';
  facts.drive.space = {512, 8, 250000, 1000000};
  facts.drive.directory = "\\OKAPI\\REPORTS";
  return facts;
}

// DOS 401 shows as "4.1". The three status bytes cover the on-line, out-of-paper and not-available
// cases.
PortsReportFacts FixedPortsReport() {
  PortsReportFacts facts;
  facts.top = FixedTopBlock();
  facts.top.dos_version = 401;
  facts.printers = 1;
  facts.serial = 2;
  facts.coprocessor = true;
  facts.printer_status = {0x90, 0xB0, 0x00};
  return facts;
}

// A start-up-like screen: rows 1 and 25 hold text the reports must leave alone, the body is
// blank in bright white, as the program's start-up screen is.
class ReportScreenTest : public testing::Test {
 protected:
  ReportScreenTest() {
    // Rows 1 and 25 get attributes 30 and 79, which no report uses, so any report write to them
    // would show.
    screen.PrintAt(std::string(80, 'M'), 1, 1, 30);
    // The body starts bright white (15), so a cell a report never writes would read "#" in the
    // map. The goldens' "." cells thus show that a report repaints its whole body in 7.
    screen.PrintAt(std::string(24 * 80, ' '), 2, 1, 15);
    screen.PrintAt(std::string(80, 'B'), 25, 1, 79);
  }

  ReportOutput Output() {
    // Adapts ReportOutput calls (text, row, column, attribute) to the fixture's screen.
    return [this](std::string_view text, int16_t row, int16_t col, int16_t attr) {
      screen.PrintAt(text, row, col, attr);
    };
  }

  template <size_t N>
  void ExpectScreen(const GoldenRow (&golden)[N], int page = 0) {
    // Golden tables hold exactly rows 2 to 24, which is 23 rows.
    static_assert(N == 23);
    for (int row = 2; row <= 24; ++row) {
      const GoldenRow& expected = golden[row - 2];
      const std::string text = Cp437(expected.text);
      // ASSERT stops at a malformed golden row instead of reporting every cell of it.
      ASSERT_EQ(text.size(), 80u) << "golden row " << row;
      ASSERT_EQ(std::string_view(expected.attrs).size(), 80u) << "golden row " << row;
      // `page` lets the same check read a video page that is not being shown.
      EXPECT_EQ(fake.RowText(row, page), text) << "row " << row;
      std::string attrs;
      for (int column = 1; column <= 80; ++column) {
        const uint8_t attr = fake.AttrAt(row, column, page);
        attrs += attr == 7 ? '.' : attr == 15 ? '#' : '?';
      }
      EXPECT_EQ(attrs, expected.attrs) << "row " << row;
    }
  }

  // Cells `from` to `to` of a row hold no value, only the frame's attribute.
  void ExpectNoValue(int row, int from, int to) {
    // Only attributes are checked, since spaces written as part of a value look the same as frame
    // spaces.
    for (int column = from; column <= to; ++column) {
      EXPECT_EQ(fake.AttrAt(row, column), 7) << "row " << row << " column " << column;
    }
  }

  void ExpectBarAndBottomLineKept() {
    // Rows 1 and 25 must still be as the constructor painted them.
    EXPECT_EQ(fake.RowText(1), std::string(80, 'M'));
    EXPECT_EQ(fake.RowText(25), std::string(80, 'B'));
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(fake.AttrAt(1, column), 30);
      EXPECT_EQ(fake.AttrAt(25, column), 79);
    }
  }

  // Members are built in declaration order, so the fake exists before the adapter, mouse and
  // screen built on it, and the screen comes last.
  FakeMachine fake;
  probes::DisplayAdapter adapter{fake};
  ui::Mouse mouse{fake};
  ui::Screen screen{fake, adapter, mouse};
};

TEST_F(ReportScreenTest, MemoryReport) {
  // Draws the full report through Output onto the painted screen.
  ShowMemoryReport(FixedMemoryReport(), Output());
  ExpectScreen(kMemoryGolden);
  ExpectBarAndBottomLineKept();
}

TEST_F(ReportScreenTest, DriveReport) {
  ShowDriveReport(FixedDriveReport(), Output());
  ExpectScreen(kDriveGolden);
  ExpectBarAndBottomLineKept();
}

TEST_F(ReportScreenTest, PortsReport) {
  ShowPortsReport(FixedPortsReport(), Output());
  ExpectScreen(kPortsGolden);
  ExpectBarAndBottomLineKept();
}

TEST_F(ReportScreenTest, AReportDrawsOnAnyVideoPageAndLeavesTheShownOneAlone) {
  const std::string shown_row = fake.RowText(10);
  // VideoPageOutput writes straight into video memory at offset 0x1000 from the adapter's segment,
  // which ExpectScreen reads back as page 1.
  ShowDriveReport(FixedDriveReport(), VideoPageOutput(fake.memory, adapter.VideoSegment, 0x1000));
  ExpectScreen(kDriveGolden, 1);
  // Row 10 of the page being shown is unchanged.
  EXPECT_EQ(fake.RowText(10), shown_row);
}

TEST_F(ReportScreenTest, TopBlockOfAnOldMachineWithoutExpandedMemory) {
  MemoryReportFacts facts = FixedMemoryReport();
  // An 8086 with no expanded-memory manager, and a date given with a leading space.
  facts.top.cpu_type = 86;
  facts.top.ems_present = 0;
  facts.top.rom_date = {' ', '1', '2', '/', '3', '1', '/', '8', '7'};
  ShowMemoryReport(facts, Output());
  // The date still shows from column 20.
  EXPECT_EQ(fake.Text(3, 20, 8), "12/31/87");
  // Rows 5 to 7 carry no value at all: neither the EMS figures nor the extended-memory figure on
  // row 5.
  for (int row = 5; row <= 7; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(fake.AttrAt(row, column), 7) << "row " << row << " column " << column;
    }
  }
  // CpuTypeText(86) shows as "8086" with a blank after it.
  EXPECT_EQ(fake.Text(14, 28, 5), "8086 ");
}

TEST_F(ReportScreenTest, LargeExpandedFiguresStayLeftOfTheirColumnSplit) {
  struct Case {
    uint16_t total;
    uint16_t free;
    const char* pages;
    const char* total_k;
    const char* free_k;
  };
  // Expanded K is pages * 16, so 65535 pages give 1,048,560K, past 16 bits. Page counts below 100
  // start at column 25 and larger ones at 24, each with a leading space, so " 65535" ends at
  // column 29, just before the divider.
  const Case cases[] = {
      {2048, 1000, " 2048", " 32768K", " 16000K"},
      {65535, 65535, " 65535", " 1048560K", " 1048560K"},
      {9, 0, " 9", " 144K", " 0K"},
  };
  for (const Case& c : EachCase(cases, &Case::total)) {
    TopBlockFacts top = FixedTopBlock();
    top.ems_total_pages = c.total;
    top.ems_free_pages = c.free;
    // The frame is drawn first, so the split and border characters can be checked after the
    // figures are written.
    DrawMemoryReport(Output());
    ShowExpanded(top, Output());
    const auto pages = static_cast<int>(std::string(c.pages).size());
    EXPECT_EQ(fake.Text(6, c.total < 100 ? 25 : 24, pages), c.pages);
    const auto total = static_cast<int>(std::string(c.total_k).size());
    // The total K figure ends at column 56 and the free one at column 71, both left of the split
    // at 62.
    EXPECT_EQ(fake.Text(6, 57 - total, total), c.total_k);
    const auto free = static_cast<int>(std::string(c.free_k).size());
    EXPECT_EQ(fake.Text(6, 72 - free, free), c.free_k);
    // 179 and 186 are the code page 437 bytes of │ and ║, as in Cp437's table.
    EXPECT_EQ(fake.CharAt(6, 62), 179);
    EXPECT_EQ(fake.CharAt(6, 80), 186);
  }
}

TEST_F(ReportScreenTest, DosVersionByReport) {
  TopBlockFacts top = FixedTopBlock();
  top.dos_version = 401;
  ShowDosVersion(top, 2, Output());
  // 401 shows as "4.1": the major is v / 100 and the minor is v % 100 printed without padding, so
  // 622 reads "6.22". Report 2 writes at row 8 column 26, inside the drive screen's top block.
  // Reports 1 and 3 write at row 9 column 28.
  EXPECT_EQ(fake.Text(8, 26, 3), "4.1");
  ShowDosVersion(top, 3, Output());
  EXPECT_EQ(fake.Text(9, 28, 3), "4.1");
  top.dos_version = 622;
  ShowDosVersion(top, 1, Output());
  EXPECT_EQ(fake.Text(9, 28, 4), "6.22");
  const std::string before = fake.RowText(8) + fake.RowText(9);
  // Report numbers 0 and 4 write nothing.
  ShowDosVersion(top, 0, Output());
  ShowDosVersion(top, 4, Output());
  EXPECT_EQ(fake.RowText(8) + fake.RowText(9), before);
}

TEST_F(ReportScreenTest, MonitorRowsAndAbsentXmsDriver) {
  MemoryReportFacts facts = FixedMemoryReport();
  // A Hercules adapter gets no RAM-row value. An absent driver with empty texts leaves rows 16 to
  // 18 without values.
  facts.monitor_type = probes::kHercules;
  facts.xms = {};
  facts.xms_present = 0;
  ShowMemoryReport(facts, Output());
  EXPECT_EQ(fake.Text(11, 28, 17), "Hercules Adapter ");
  ExpectNoValue(12, 26, 79);
  for (int row = 16; row <= 18; ++row) ExpectNoValue(row, 26, 79);
}

TEST_F(ReportScreenTest, XmsFreeFigureOnlyWhileADriverIsPresent) {
  MemoryReportFacts facts = FixedMemoryReport();
  // The driver counts as absent but its texts are kept: the version rows still print, and only the
  // total row is left out.
  facts.xms_present = 0;
  ShowMemoryReport(facts, Output());
  EXPECT_EQ(fake.Text(16, 28, 3), "3.0");
  EXPECT_EQ(fake.Text(17, 28, 4), "3.95");
  ExpectNoValue(18, 26, 79);
}

TEST_F(ReportScreenTest, DriveThatCouldNotAnswerShowsZeros) {
  DriveReportFacts facts = FixedDriveReport();
  // Empty figures show zeros in every size row at the fixed field widths, and "0" in each cluster
  // row.
  facts.drive.space = {};
  facts.drive.directory.clear();
  ShowDriveReport(facts, Output());
  for (int row = 13; row <= 15; ++row) {
    EXPECT_EQ(fake.Text(row, 28, 22), "               0 Bytes");
    EXPECT_EQ(fake.Text(row, 51, 15), "            0 K");
    EXPECT_EQ(fake.Text(row, 66, 6), " 0 Meg");
  }
  for (int row = 17; row <= 19; ++row) EXPECT_EQ(fake.Text(row, 28, 2), "0 ");
  // An empty directory leaves row 22 without a value.
  ExpectNoValue(22, 26, 79);
}

TEST_F(ReportScreenTest, HugeDiskAndLongDirectoryStayInsideTheFrame) {
  DriveReportFacts facts = FixedDriveReport();
  // 16 TB of 4 KB clusters.
  facts.drive.space = {4096, 1, 1000000000, 4000000000};
  const std::string tail = "\\" + std::string(20, 'D') + "\\THE\\END";
  // The path is 90 characters in all, far more than the 52 columns from column 28 to the frame.
  facts.drive.directory = "\\" + std::string(60, 'A') + tail;
  ShowDriveReport(facts, Output());
  // 4096 * 4,000,000,000 = 16,384,000,000,000 bytes, too wide with commas for 16 columns, so bare
  // digits show. The K figure of 16,000,000,000 likewise shows bare, and 15,625,000 Meg shows
  // whole.
  EXPECT_EQ(fake.Text(13, 28, 22), "  16384000000000 Bytes");
  EXPECT_EQ(fake.Text(13, 51, 15), "  16000000000 K");
  EXPECT_EQ(fake.Text(13, 66, 14), " 15625000 Meg ");
  const std::string shown = fake.Text(22, 28, 52);
  // DirectoryText keeps "..." and the end of the path, so the whole 29-character tail shows.
  EXPECT_EQ(shown.substr(0, 3), "...");
  EXPECT_EQ(shown.substr(52 - tail.size()), tail);
  // Column 80 keeps the frame's attribute on every row, so nothing spilled into it.
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(fake.AttrAt(row, 80), 7) << "row " << row;
  EXPECT_EQ(fake.Text(23, 28, 11), "Fixed Drive");
}

TEST_F(ReportScreenTest, DriveClassAndDisketteRows) {
  DriveReportFacts facts = FixedDriveReport();
  // Floppy code 1 is a known 360 K drive and 7 is an unknown code. The logged drive is not on a
  // network but is removable, so it reads Floppy Drive.
  facts.floppy = {1, 7};
  facts.drive.network = 0;
  facts.drive.removable = -1;
  facts.drive.letter = 'A';
  ShowDriveReport(facts, Output());
  EXPECT_EQ(fake.Text(10, 28, 13), "40 Track  360");
  EXPECT_EQ(fake.Text(11, 28, 24), "Unknown Drive Type      ");
  // The logged drive row shows the letter followed by a colon.
  EXPECT_EQ(fake.Text(21, 28, 3), "A: ");
  EXPECT_EQ(fake.Text(23, 28, 13), "Floppy Drive ");
}

TEST(DirectoryTextTest, FitsBetweenValueColumnAndFrame) {
  // Paths up to 52 characters come back whole. Longer ones become "..." plus their last 49
  // characters, again 52 in all.
  EXPECT_EQ(DirectoryText("\\"), "\\");
  const std::string exact = "\\" + std::string(51, 'X');
  EXPECT_EQ(DirectoryText(exact), exact);
  const std::string longer = exact + "YZ";
  EXPECT_EQ(DirectoryText(longer), "..." + longer.substr(longer.size() - 49));
  EXPECT_EQ(DirectoryText(longer).size(), 52u);
}

TEST(XmsTextsTest, VersionsWithoutPaddingAndFreeFigureUnsigned) {
  probes::XmsRecord record;
  // Versions format as v / 100, a dot, then v % 100 without padding, so 302 gives "3.2" and 395
  // gives "3.95". The free figure reads 65535 as 65535K, not as a negative number.
  record.XmsVersion = 300;
  record.DriverRevision = 302;
  record.LargestFreeK = 65535;
  const XmsTexts texts = MakeXmsTexts(record);
  EXPECT_EQ(texts.XmsVersionText, "3.0");
  EXPECT_EQ(texts.XmsDriverText, "3.2");
  EXPECT_EQ(texts.XmsFreeText, "65535K");
  record.DriverRevision = 395;
  EXPECT_EQ(MakeXmsTexts(record).XmsDriverText, "3.95");
}

}  // namespace
}  // namespace okapi::reports
