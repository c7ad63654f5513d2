/*
 * Checks the report export against what the program draws. It drives a fake machine's keyboard to
 * open each report, then checks the exported text against the captured screen rows and checks that
 * the shown page is left untouched. It also checks the ASCII frame mapping per character, and the
 * JSON export with its byte totals and nulls. Each test builds its own FakeMachine and a
 * ReportSource over it, so no state is shared between tests.
 */
#include "shell/report_export.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/fake/fake_machine.h"
#include "shell/okapi.h"

namespace okapi::shell {
namespace {

using platform::FakeMachine;
using platform::InputStep;

// Alt+E, Down to the entry, Enter: the program shows report `choice` on page 0.
std::vector<InputStep> ChooseReport(int choice) {
  // The script opens the menu first; each Down and the final Enter are followed by idle steps
  // before the next key.
  std::vector<InputStep> steps{InputStep::Idle(3), InputStep::Key(0, 18), InputStep::Idle(5)};
  // Report 1 needs no Down press and report 3 needs two, since the loop runs choice - 1 times.
  for (int k = 1; k < choice; ++k) {
    steps.push_back(InputStep::Key(0, 80));
    steps.push_back(InputStep::Idle(3));
  }
  steps.push_back(InputStep::Key(13, 28));
  steps.push_back(InputStep::Idle(20));
  return steps;
}

TEST(ReportExportTest, TextIsWhatTheScreenShowsAndTheScreenStaysAsItWas) {
  for (int16_t choice = 1; choice <= 3; ++choice) {
    FakeMachine machine;
    machine.xms.free_k = 2048;
    Okapi program(machine);
    machine.Script(ChooseReport(choice));
    // Run only returns by throwing once the script has no steps left, so the throw marks the point
    // where the chosen report is on screen.
    EXPECT_THROW(program.Run(), platform::ScriptExhausted);
    std::vector<std::string> screen;
    // Rows are 1-based, so screen[row - 1] holds screen row `row`.
    for (int row = 1; row <= 25; ++row) screen.push_back(machine.RowText(row));

    ReportSource source(machine);
    const reports::ReportFrame rows = source.DrawOffScreen(choice);
    // The frame's first entry is screen row 2 and it runs to row 24, 23 rows in all; rows 1 and 25
    // lie outside the report frame.
    for (int row = 2; row <= 24; ++row) {
      EXPECT_EQ(rows[row - 2], screen[row - 1]) << "report " << choice << " row " << row;
    }
    // Drawing off screen must leave every row of the shown page as it was captured before the
    // call.
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(machine.RowText(row), screen[row - 1]) << "shown page changed, row " << row;
    }
  }
}

TEST(ReportExportTest, TextLinesAreUtf8WithoutTrailingBlanksOrControls) {
  FakeMachine machine;
  ReportSource source(machine);
  // Here no program has run; the report text comes straight from a fresh machine.
  const std::string text = source.ReportText(2);
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    // Every line, the last included, must end in a newline, or the split would drop text.
    ASSERT_NE(end, std::string::npos) << "last line without a newline";
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // 23 lines, one for each frame row 2 to 24 of the screen.
  ASSERT_EQ(lines.size(), 23u);
  // rfind with position 0 can only match at the start, so these are prefix checks on the first and
  // last lines.
  EXPECT_EQ(lines.front().rfind("\u2554\u2550", 0), 0u) << lines.front();
  EXPECT_EQ(lines.back().rfind("\u255a\u2550", 0), 0u) << lines.back();
  for (const std::string& line : lines) {
    EXPECT_NE(line.back(), ' ') << line;
    // The cast makes bytes of multibyte UTF-8 characters, which are all 0x80 or above, pass, while
    // control bytes below 0x20 fail.
    for (const char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << line;
  }
  EXPECT_NE(text.find("Logged Drive          :  C:"), std::string::npos) << text;
}

TEST(ReportExportTest, AsciiFramesKeepEveryOtherCharacterInItsColumn) {
  FakeMachine machine;
  ReportSource source(machine);
  for (int16_t choice = 1; choice <= 3; ++choice) {
    const reports::ReportFrame rows = source.DrawOffScreen(choice);
    const std::string boxes = FrameText(rows);
    const std::string ascii = source.ReportText(choice, FrameStyle::kAscii);
    EXPECT_EQ(source.ReportText(choice), boxes) << "the box-drawing style is the default";
    // The frame's characters replaced one for one in the rows; every other character, ASCII or
    // not (the 1/2 of a 3 1/2" drive), as the box-drawing style writes it.
    reports::ReportFrame replaced = rows;
    for (std::string& row : replaced) {
      // Bytes without an ASCII counterpart come back empty and are kept as they were.
      for (char& c : row) c = AsciiFrameCharacter(static_cast<uint8_t>(c)).value_or(c);
    }
    EXPECT_EQ(ascii, FrameText(replaced));
    // All box-drawing characters encode in UTF-8 with one of these two three-byte prefixes, so
    // neither may appear in ASCII output.
    EXPECT_EQ(ascii.find("\xE2\x95"), std::string::npos) << "a box-drawing character left";
    EXPECT_EQ(ascii.find("\xE2\x94"), std::string::npos) << "a box-drawing character left";
  }
  const std::string drives = source.ReportText(2, FrameStyle::kAscii);
  // In ASCII the frame keeps its shape: a top line starting with "+=====", side bars before each
  // text row, and a "+-----" separator.
  EXPECT_EQ(drives.rfind("+=====", 0), 0u) << drives;
  EXPECT_NE(drives.find("\n| Logged Drive          :  C:"), std::string::npos) << drives;
  EXPECT_NE(drives.find("\n+-----"), std::string::npos) << drives;
}

TEST(ReportExportTest, AsciiStandInsForBoxDrawingCharacters) {
  const struct {
    uint8_t code;
    std::optional<char> ascii;
  } cases[] = {
      {0xC4, '-'},          {0xCD, '='},
      {0xB3, '|'},          {0xBA, '|'},  // lines
      {0xC9, '+'},          {0xBB, '+'},
      {0xC8, '+'},          {0xBC, '+'},  // double corners
      {0xDA, '+'},          {0xD9, '+'},
      {0xC5, '+'},          {0xCE, '+'},  // single corner, crosses
      {0xB5, '+'},          {0xC7, '+'},
      {0xD1, '+'},          {0xCF, '+'},           // tees of mixed weights
      {0xB2, std::nullopt}, {0xDB, std::nullopt},  // shades and blocks stay
      {'A', std::nullopt},  {' ', std::nullopt},
      {0x01, std::nullopt}, {0xE6, std::nullopt},
  };
  for (const auto& c : cases) {
    // A failing case prints its code in hex.
    EXPECT_EQ(AsciiFrameCharacter(c.code), c.ascii) << std::hex << int{c.code};
  }
}

TEST(ReportExportTest, JsonGivesTheMachinesFactsWithBytesInFull) {
  FakeMachine machine;
  // 6.5 TB: beyond 32 bits of bytes, and of kilobytes shown with their thousands.
  machine.dos().drives[3].space = {
      .cluster_bytes = 32768, .free_clusters = 100000000, .total_clusters = 200000000};
  machine.xms.free_k = 2048;
  ReportSource source(machine);
  const auto json = nlohmann::json::parse(source.ReportJson());

  EXPECT_EQ(json["version"], "Okapi Version 5.0");
  EXPECT_EQ(json["bios_date"], "04/15/91");
  EXPECT_EQ(json["dos_version"], "5.0");
  EXPECT_EQ(json["processor"], "80486");
  EXPECT_EQ(json["coprocessor"], true);
  EXPECT_EQ(json["display"]["adapter"], "VGA Adapter with Color Monitor");
  EXPECT_EQ(json["memory"]["conventional_k"], 640);
  EXPECT_EQ(json["memory"]["extended_k"], 3072);
  EXPECT_EQ(json["memory"]["xms"]["free_k"], 2048);
  const auto& drive = json["drives"]["current"];
  EXPECT_EQ(drive["drive"], "C:");
  EXPECT_EQ(drive["kind"], "Fixed Drive");
  // 32768 × 200,000,000 = 6,553,600,000,000 bytes, well past 2^32; the free count is 32768 ×
  // 100,000,000, and used is total minus free. get<uint64_t> compares these as exact integers.
  EXPECT_EQ(drive["total_bytes"].get<uint64_t>(), 6553600000000ull);
  EXPECT_EQ(drive["free_bytes"].get<uint64_t>(), 3276800000000ull);
  EXPECT_EQ(drive["used_bytes"].get<uint64_t>(), 3276800000000ull);
  EXPECT_EQ(json["ports"]["parallel"], 1);
  EXPECT_EQ(json["ports"]["serial"], 2);
  ASSERT_EQ(json["ports"]["printers"].size(), 3u);
  EXPECT_TRUE(json["ports"]["printers"][0]["status"].is_number());
}

TEST(ReportExportTest, JsonGivesNullWhereAProbeFailed) {
  FakeMachine machine;
  machine.ems.installed = false;
  machine.xms.installed = false;
  machine.boot_facts.printer_status = {0x01, 0x01, 0x01};  // no printer answers in time
  machine.Reboot();
  // Setting the space source after the reboot makes the drive's space query answer with nothing.
  machine.dos().drives[3].space_source = [] { return std::optional<platform::DiskSpace>{}; };
  ReportSource source(machine);
  const auto json = nlohmann::json::parse(source.ReportJson());

  EXPECT_TRUE(json["memory"]["expanded"].is_null());
  EXPECT_TRUE(json["memory"]["xms"].is_null());
  const auto& drive = json["drives"]["current"];
  // With no space answer, every byte and cluster figure derived from it is null, while the drive
  // letter below is still given.
  for (const char* key : {"total_bytes", "used_bytes", "free_bytes", "bytes_per_sector",
                          "sectors_per_cluster", "total_clusters", "free_clusters"}) {
    EXPECT_TRUE(drive[key].is_null()) << key << ": " << drive[key];
  }
  EXPECT_EQ(drive["drive"], "C:");
  for (const auto& printer : json["ports"]["printers"]) {
    EXPECT_TRUE(printer["status"].is_null()) << printer;
    // A printer without a status still carries a non-empty text.
    EXPECT_FALSE(printer["text"].empty()) << printer;
  }
}

}  // namespace
}  // namespace okapi::shell
