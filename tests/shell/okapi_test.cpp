#include "shell/okapi.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/dos.h"
#include "platform/fake/fake_dos.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::shell {
namespace {

using platform::DosDate;
using platform::DosTime;
using platform::FakeMachine;
using platform::InputStep;
using test_support::EachCase;

struct ClockCase {
  DosDate date;
  DosTime time;
  const char* text;
};

// A clock case's date and time as the tables write them, to name a case that fails.
const auto kDateAndTime = [](const auto& c) {
  return testing::Message() << c.date.cx_year << "-" << int{c.date.dh_month} << "-"
                            << int{c.date.dl_day} << " " << int{c.time.ch_hour} << ":"
                            << int{c.time.cl_minute} << ":" << int{c.time.dh_second} << "."
                            << int{c.time.dl_hundredths};
};

TEST(ClockTextTest, FormatsAndRoundsWithCarries) {
  const ClockCase cases[] = {
      {{1991, 4, 5, 5}, {9, 5, 7, 49}, "04-05-1991   09:05:07"},
      {{1991, 4, 5, 5}, {9, 5, 7, 50}, "04-05-1991   09:05:08"},
      {{2026, 12, 12, 6}, {10, 59, 59, 99}, "12-12-2026   11:00:00"},
      {{2026, 12, 12, 6}, {13, 0, 59, 50}, "12-12-2026   13:01:00"},
      // Rounding past midnight moves the date on, across month and year ends and leap days.
      {{2026, 12, 12, 6}, {23, 59, 59, 50}, "12-13-2026   00:00:00"},
      {{1999, 12, 31, 5}, {23, 59, 59, 75}, "01-01-2000   00:00:00"},
      {{2024, 2, 28, 3}, {23, 59, 59, 50}, "02-29-2024   00:00:00"},
      {{2023, 2, 28, 2}, {23, 59, 59, 50}, "03-01-2023   00:00:00"},
      {{2026, 1, 1, 4}, {0, 0, 0, 0}, "01-01-2026   00:00:00"},
  };
  for (const ClockCase& c : EachCase(cases, kDateAndTime)) {
    const std::string text = ClockText(c.date, c.time);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(text.size(), 21u);
  }
}

// The title shown on the start-up screen is made from the version set in CMakeLists.txt, which
// the manual page and the package take too; a new version number must still fit the bottom line.
TEST(VersionTest, TitleAgreesWithTheProjectVersion) {
  EXPECT_STREQ(Okapi::kTitle, "Okapi Version 5.0");
  EXPECT_EQ(std::string("Okapi Version ") + kVersion, Okapi::kTitle);
}

// The clock text changes where the hundredths reach 50; the wait ends a millisecond after the
// hundredth in which that happens.
TEST(ClockTextTest, TheWaitEndsJustAfterTheTextChanges) {
  const struct {
    uint8_t hundredths;
    uint32_t micros;
  } cases[] = {{0, 501000}, {20, 301000}, {49, 11000}, {50, 1001000}, {51, 991000}, {99, 511000}};
  for (const auto& c : EachCase(cases, [](const auto& c) { return int{c.hundredths}; })) {
    const DosTime time{10, 30, 15, c.hundredths};
    EXPECT_EQ(MicrosToClockChange(time), c.micros);
    // Just before the wait ends the text is the one shown; just after, the next one.
    const auto at = [&](uint32_t micros) {
      const uint32_t hundredths = c.hundredths + micros / 10000;
      return ClockText({1991, 4, 15, 1}, {10, 30, static_cast<uint8_t>(15 + hundredths / 100),
                                          static_cast<uint8_t>(hundredths % 100)});
    };
    EXPECT_EQ(at(c.micros - 10000 - 1000), at(0));
    EXPECT_NE(at(c.micros - 1000), at(0));
  }
}

class OkapiTest : public ::testing::Test {
 protected:
  // Runs the program on the fake machine with the given input; the script must end the run.
  Outcome RunWith(std::vector<InputStep> steps) {
    machine.Script(std::move(steps));
    return program.Run();
  }

  FakeMachine machine;
  Okapi program{machine};
};

TEST_F(OkapiTest, StartUpScreenHasBarBlankBodyAndBottomLine) {
  // Escape opens the Quit menu; a second Escape closes it without choosing. Then the loop keeps
  // polling until the script runs out, which the fake reports by throwing.
  machine.Script({InputStep::Idle(50)});
  EXPECT_THROW(program.Run(), platform::ScriptExhausted);

  for (int column = 1; column <= 80; ++column) EXPECT_EQ(machine.AttrAt(1, column), 30);
  EXPECT_EQ(machine.Text(1, 4, 9), "Equipment");
  EXPECT_EQ(machine.Text(1, 35, 5), "Files");
  EXPECT_EQ(machine.Text(1, 62, 4), "Quit");
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(machine.RowText(row), std::string(80, ' ')) << "row " << row;
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(machine.AttrAt(row, column), 15);
  }
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(machine.AttrAt(25, column), 79);
  EXPECT_EQ(machine.Text(25, 2, 17), "Okapi Version 5.0");
  EXPECT_EQ(machine.Text(25, 24, 21), ClockText(machine.date, machine.time));
  const std::string notice = Okapi::kMakerNotice;
  EXPECT_EQ(machine.Text(25, 50, static_cast<int>(notice.size())), notice);
  // The start-up file editor's key line covers row 25 up to column 69 and leaves the rest of the
  // bottom line showing: the notice ends before it, so no part of it is left there.
  EXPECT_LE(50 + notice.size() - 1, 69u);
  // No text cursor blinks on the start-up screen.
  EXPECT_NE(machine.video.GetCursor(0).ch_start & 0x20, 0);
  // The pointer is shown at the top-left cell with the (-2, 7) text cursor.
  const auto pointer = machine.mouse.Pointer();
  EXPECT_TRUE(pointer.visible);
  EXPECT_EQ(pointer.x, 0);
  EXPECT_EQ(pointer.y, 0);
  EXPECT_EQ(pointer.screen_mask, 0x07FF);
  EXPECT_EQ(pointer.cursor_mask, 0x7700);
}

// Each reading follows another in the same run, so a change of the date alone, or of the
// rounding alone, must show as well.
TEST_F(OkapiTest, ClockFollowsTheDosTime) {
  machine.Script({InputStep::Idle(20)});
  EXPECT_THROW(program.Run(), platform::ScriptExhausted);
  const struct {
    DosDate date;
    DosTime time;
    const char* shown;
  } readings[] = {
      {machine.date, {23, 59, 59, 50}, "04-16-1991   00:00:00"},
      {{1991, 4, 16, 2}, {23, 59, 59, 50}, "04-17-1991   00:00:00"},
      {{1991, 4, 16, 2}, {23, 59, 59, 49}, "04-16-1991   23:59:59"},
  };
  for (const auto& reading : EachCase(readings, kDateAndTime)) {
    machine.date = reading.date;
    machine.time = reading.time;
    machine.Script({InputStep::Idle(20)});
    EXPECT_THROW(program.MainMenuLoop(), platform::ScriptExhausted);
    EXPECT_EQ(machine.Text(25, 24, 21), reading.shown);
  }
}

// Idle at the main menu the loop waits for input until the clock's text changes, and a key ends
// that wait at once.
TEST_F(OkapiTest, TheMainMenuWaitsForInputUntilTheClockChanges) {
  machine.time = {10, 30, 15, 20};
  const Outcome outcome =
      RunWith({InputStep::Idle(20), InputStep::Key(27, 1), InputStep::Key(13, 28)});
  EXPECT_EQ(outcome.exit_code, 0);
  ASSERT_FALSE(machine.sleeps.empty());
  for (const uint64_t sleep : machine.sleeps) EXPECT_EQ(sleep, 301000u);
  EXPECT_GT(machine.clock_micros, 0u);
  EXPECT_EQ(machine.clock_micros % 301000, 0u);
}

TEST_F(OkapiTest, EscapeOpensQuitAndDosEndsWithExitCodeZeroOnABlankScreen) {
  const Outcome outcome =
      RunWith({InputStep::Key(27, 1), InputStep::Idle(5), InputStep::Key(13, 28)});
  EXPECT_EQ(outcome.exit_code, 0);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(machine.RowText(row), std::string(80, ' '));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(machine.AttrAt(row, column), 7);
  }
  EXPECT_FALSE(machine.mouse.Pointer().visible);
}

TEST_F(OkapiTest, QuitNoChangesNothingAndTheMenuRemembersTheEntry) {
  // Escape, Down to "No", Enter: the menu closes and the start-up screen is as it was.
  machine.Script({InputStep::Idle(5), InputStep::Key(27, 1), InputStep::Idle(5),
                  InputStep::Key(0, 80), InputStep::Idle(5), InputStep::Key(13, 28),
                  InputStep::Idle(50)});
  EXPECT_THROW(program.Run(), platform::ScriptExhausted);
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(machine.RowText(row), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(machine.AttrAt(1, column), 30);

  // Escape opens Quit again on "No", so Enter does not quit ...
  machine.Script(
      {InputStep::Key(27, 1), InputStep::Idle(5), InputStep::Key(13, 28), InputStep::Idle(50)});
  EXPECT_THROW(program.MainMenuLoop(), platform::ScriptExhausted);
  // ... and Up, Enter chooses DOS.
  machine.Script({InputStep::Key(27, 1), InputStep::Idle(5), InputStep::Key(0, 72),
                  InputStep::Idle(5), InputStep::Key(13, 28)});
  EXPECT_EQ(program.MainMenuLoop(), 0);
}

// Files > Edit AUTOEXEC.BAT and Files > View COMSPEC run from the start-up screen and bring it
// back afterwards, with the text cursor hidden.
TEST_F(OkapiTest, FileToolsReturnToTheStartUpScreen) {
  const auto start_screen_back = [&] {
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(machine.RowText(row), std::string(80, ' '));
    EXPECT_EQ(machine.Text(25, 2, 17), "Okapi Version 5.0");
    EXPECT_NE(machine.video.GetCursor(0).ch_start & 0x20, 0);
    EXPECT_TRUE(machine.mouse.Pointer().visible);
  };
  machine.dos().files["C:\\AUTOEXEC.BAT"] = {.contents = {'R', 'E', 'M', '\r', '\n'}};
  // Escape opens Quit, Left moves to Files on its first entry, Enter runs it.
  machine.Script({InputStep::Key(27, 1), InputStep::Idle(5), InputStep::Key(0, 75),
                  InputStep::Idle(5), InputStep::Key(13, 28), InputStep::Idle(5),
                  InputStep::Key(27, 1), InputStep::Idle(50)});
  EXPECT_THROW(program.Run(), platform::ScriptExhausted);
  start_screen_back();
  EXPECT_FALSE(machine.dos().files.contains("C:\\AUTOEXEC.BAK"));

  machine.Script({InputStep::Key(27, 1), InputStep::Idle(5), InputStep::Key(0, 75),
                  InputStep::Idle(5), InputStep::Key(0, 80), InputStep::Idle(5),
                  InputStep::Key(0, 80), InputStep::Idle(5), InputStep::Key(13, 28),
                  InputStep::Idle(5), InputStep::Key(27, 1), InputStep::Idle(50)});
  EXPECT_THROW(program.MainMenuLoop(), platform::ScriptExhausted);
  start_screen_back();
  EXPECT_EQ(machine.dos().files.size(), 1u);  // the listing is gone again
}

TEST_F(OkapiTest, EscapeInsideThePullDownChoosesNothing) {
  // Escape opens Quit with DOS highlighted; a second Escape closes it without quitting.
  machine.Script(
      {InputStep::Key(27, 1), InputStep::Idle(5), InputStep::Key(27, 1), InputStep::Idle(50)});
  EXPECT_THROW(program.Run(), platform::ScriptExhausted);
  EXPECT_EQ(machine.Text(1, 62, 4), "Quit");
  EXPECT_EQ(machine.RowText(3), std::string(80, ' '));
}

TEST_F(OkapiTest, StartFailsWhenTheDisplayCannotShow25Rows) {
  machine.video.can_select_rows = false;
  const Outcome outcome = program.Run();
  EXPECT_NE(outcome.exit_code, 0);
  EXPECT_EQ(outcome.message, "Illegal function call");
}

TEST_F(OkapiTest, StartedIn50LineModeSwitchesTo25Rows) {
  machine.memory.Poke(0x40, 0x84, 49);
  machine.Script({InputStep::Key(27, 1), InputStep::Idle(5), InputStep::Key(13, 28)});
  EXPECT_EQ(program.Run().exit_code, 0);
  EXPECT_EQ(machine.video.Rows(), 25);
}

// Alt+E, Down to the entry (the pull-down opens on the entry chosen last), Enter.
std::vector<InputStep> ChooseReport(int downs) {
  std::vector<InputStep> steps{InputStep::Idle(3), InputStep::Key(0, 18), InputStep::Idle(5)};
  for (int k = 0; k < downs; ++k) {
    steps.push_back(InputStep::Key(0, 80));
    steps.push_back(InputStep::Idle(3));
  }
  steps.push_back(InputStep::Key(13, 28));
  steps.push_back(InputStep::Idle(20));
  return steps;
}

void ExpectFrameAndBars(FakeMachine& machine) {
  EXPECT_EQ(machine.CharAt(2, 1), 201);
  EXPECT_EQ(machine.AttrAt(2, 1), 7);
  EXPECT_EQ(machine.CharAt(24, 80), 188);
  EXPECT_EQ(machine.Text(1, 4, 9), "Equipment");
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(machine.AttrAt(1, column), 30);
    EXPECT_EQ(machine.AttrAt(25, column), 79);
  }
  EXPECT_EQ(machine.Text(25, 2, 17), "Okapi Version 5.0");
  // Drawn with the pointer hidden, then shown again on the top-left cell.
  const auto pointer = machine.mouse.Pointer();
  EXPECT_TRUE(pointer.visible);
  EXPECT_EQ(pointer.x, 0);
  EXPECT_EQ(pointer.y, 0);
}

TEST_F(OkapiTest, MemoryReportFromTheMachinesFigures) {
  machine.xms.revision = 0x0302;
  machine.xms.free_k = 2048;
  EXPECT_THROW(RunWith(ChooseReport(0)), platform::ScriptExhausted);
  ExpectFrameAndBars(machine);
  EXPECT_EQ(machine.Text(3, 20, 8), "04/15/91");
  EXPECT_EQ(machine.Text(4, 53, 5), " 640K");
  EXPECT_EQ(machine.Text(5, 53, 5), "3072K");
  EXPECT_EQ(machine.Text(9, 28, 3), "5.0");
  EXPECT_EQ(machine.Text(11, 28, 30), "VGA Adapter with Color Monitor");
  EXPECT_EQ(machine.Text(14, 28, 5), "80486");
  EXPECT_EQ(machine.Text(16, 28, 4), "3.0 ");
  EXPECT_EQ(machine.Text(17, 28, 4), "3.2 ");
  EXPECT_EQ(machine.Text(18, 28, 6), "2048K ");
  EXPECT_EQ(machine.AttrAt(18, 28), 15);
}

TEST_F(OkapiTest, MemoryReportWithoutXmsDriverLeavesItsRowsBlank) {
  machine.xms.installed = false;
  EXPECT_THROW(RunWith(ChooseReport(0)), platform::ScriptExhausted);
  for (int row = 16; row <= 18; ++row) {
    EXPECT_EQ(machine.Text(row, 26, 54), std::string(54, ' ')) << "row " << row;
  }
}

TEST_F(OkapiTest, DriveReportFromTheMachinesFigures) {
  machine.dos().current_directory = "OKAPI";
  EXPECT_THROW(RunWith(ChooseReport(1)), platform::ScriptExhausted);
  ExpectFrameAndBars(machine);
  EXPECT_EQ(machine.Text(8, 26, 3), "5.0");
  EXPECT_EQ(machine.Text(10, 28, 16), "80 Track 1.44 MB");
  EXPECT_EQ(machine.Text(11, 28, 14), "Not Installed ");
  EXPECT_EQ(machine.Text(13, 28, 22), "      81,920,000 Bytes");
  EXPECT_EQ(machine.Text(15, 28, 22), "      40,960,000 Bytes");
  EXPECT_EQ(machine.Text(17, 28, 6), "10000 ");
  EXPECT_EQ(machine.Text(19, 28, 6), "20000 ");
  EXPECT_EQ(machine.Text(21, 28, 2), "C:");
  EXPECT_EQ(machine.Text(22, 28, 7), "\\OKAPI ");
  EXPECT_EQ(machine.Text(23, 28, 11), "Fixed Drive");
}

TEST_F(OkapiTest, DriveThatDoesNotAnswerInTimeShowsZeros) {
  machine.dos().drives[3].space_too_late = true;
  EXPECT_THROW(RunWith(ChooseReport(1)), platform::ScriptExhausted);
  ExpectFrameAndBars(machine);
  EXPECT_EQ(machine.Text(13, 28, 22), "               0 Bytes");
  EXPECT_EQ(machine.Text(18, 28, 2), "0 ");
}

TEST_F(OkapiTest, PortsReportFromTheMachinesFigures) {
  EXPECT_THROW(RunWith(ChooseReport(2)), platform::ScriptExhausted);
  ExpectFrameAndBars(machine);
  EXPECT_EQ(machine.Text(9, 28, 3), "5.0");
  EXPECT_EQ(machine.Text(11, 28, 2), "1 ");
  EXPECT_EQ(machine.Text(12, 28, 2), "2 ");
  EXPECT_EQ(machine.Text(13, 28, 10), "Installed ");
  EXPECT_EQ(machine.Text(15, 28, 10), "Available ");
  EXPECT_EQ(machine.Text(16, 28, 8), "On Line ");
  EXPECT_EQ(machine.Text(18, 28, 14), "Not Available ");
}

// Each GetTime is a second later, as if the loop took that long a pass.
class TickingMachine : public FakeMachine {
 public:
  DosTime GetTime() override {
    DosTime now = time;
    now.dh_second = static_cast<uint8_t>((time.dh_second + calls++) % 60);
    return now;
  }
  int calls = 0;
};

TEST(OkapiReportTest, ASecondReportReplacesTheFirstAndTheClockRuns) {
  TickingMachine machine;
  Okapi program(machine);
  std::vector<InputStep> steps = ChooseReport(1);
  const std::vector<InputStep> second = ChooseReport(1);  // from CPU on to Printers
  steps.insert(steps.end(), second.begin(), second.end());
  machine.Script(steps);
  EXPECT_THROW(program.Run(), platform::ScriptExhausted);

  FakeMachine fresh;
  Okapi only_ports(fresh);
  fresh.Script(ChooseReport(2));
  EXPECT_THROW(only_ports.Run(), platform::ScriptExhausted);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(machine.RowText(row), fresh.RowText(row)) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(machine.AttrAt(row, column), fresh.AttrAt(row, column));
    }
  }
  // The clock went on while the reports were up.
  const DosTime last{machine.time.ch_hour, machine.time.cl_minute,
                     static_cast<uint8_t>((machine.time.dh_second + machine.calls - 1) % 60), 0};
  EXPECT_GT(machine.calls, 40);
  EXPECT_EQ(machine.Text(25, 24, 21), ClockText(machine.date, last));
}

}  // namespace
}  // namespace okapi::shell
