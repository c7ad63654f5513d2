/*
 * Runs the interactive program. Run first selects 25 text rows and reads the XMS driver's figures
 * once. MainMenuLoop then draws the start-up screen, saves it in MainScreenBuffer, and polls keys
 * and mouse through the menu bar until Quit > DOS is chosen. MenuPull stores the chosen item in
 * ChoiceNumber, which Dispatch, ShowReport and RunFileTool read. Each of them restores the saved
 * screen before drawing over it. The bottom line's clock is reformatted only when its reading
 * changes, and an idle loop sleeps until that next change.
 */
#include "shell/okapi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/pc_keys.h"
#include "reports/report_facts.h"
#include "ui/keyboard.h"

namespace okapi::shell {

namespace {

namespace keys = platform::keys;

constexpr int16_t kBarAttr = 30;
constexpr int16_t kBodyAttr = 15;
constexpr int16_t kBottomAttr = 79;
constexpr int16_t kClockRow = 25;
constexpr int16_t kClockColumn = 24;
// Highest indexes, not counts: BuildMenuTables fills items 0 to 3 of menus 0 to 2, and item 0 of
// each menu is its title.
constexpr int kMaxItem = 3;
constexpr int kMaxMenu = 2;
constexpr int16_t kEquipmentMenu = 0;
constexpr int16_t kFilesMenu = 1;
// Item 3 of the Files menu; items 1 and 2 are the two start-up files.
constexpr int16_t kViewComspec = 3;
constexpr int16_t kQuitMenu = 2;
// Item 1, "DOS", of the Quit menu; item 2, "No", falls through Dispatch and changes nothing.
constexpr int16_t kQuitToDos = 1;

}  // namespace

std::string ClockText(const platform::DosDate& date, const platform::DosTime& time) {
  using namespace std::chrono;
  // Rounds to the nearest second and then carries. For example, 23:59:59.50 gives seconds 60,
  // minutes 60 and hours 24, which becomes 00:00:00 of the next day.
  int seconds = time.dh_second + (time.dl_hundredths >= 50 ? 1 : 0);
  int minutes = time.cl_minute + seconds / 60;
  int hours = time.ch_hour + minutes / 60;
  seconds %= 60;
  minutes %= 60;
  year_month_day day{year{date.cx_year}, month{date.dh_month}, std::chrono::day{date.dl_day}};
  if (hours >= 24) {
    hours %= 24;
    // An invalid date (day.ok() false) is not advanced, because sys_days needs a valid date; it is
    // printed as read.
    if (day.ok()) day = year_month_day{sys_days{day} + days{1}};
  }
  char text[32];
  // The modulo keeps each field within its printed width, so the text stays 21 characters and fits
  // the 32-byte buffer.
  std::snprintf(text, sizeof text, "%02u-%02u-%04d   %02d:%02d:%02d",
                static_cast<unsigned>(day.month()) % 100, static_cast<unsigned>(day.day()) % 100,
                static_cast<int>(day.year()) % 10000, hours, minutes, seconds);
  return text;
}

uint32_t MicrosToClockChange(const platform::DosTime& time) {
  constexpr uint32_t kHundredth = 10000;
  constexpr uint32_t kMargin = 1000;
  // Clamping to 99 keeps next_change - hundredths positive, so the unsigned subtraction cannot
  // wrap on an out-of-range reading.
  const uint32_t hundredths = std::min<uint32_t>(time.dl_hundredths, 99);
  // Below 50 the text changes at this second's half. From 50 on it changes at the next second's
  // half, 150 hundredths from this second's start. For example, 20 gives (50-20)*10000+1000 =
  // 301000 µs, and 70 gives 801000 µs.
  const uint32_t next_change = hundredths < 50 ? 50 : 150;
  return (next_change - hundredths) * kHundredth + kMargin;
}

// Members are built in their header declaration order. adapter_, mouse_, console_ and dos_guard_
// come before the objects that take them, so reordering those declarations would hand out members
// not yet constructed.
Okapi::Okapi(platform::Machine& machine)
    : machine_(machine),
      adapter_(machine),
      mouse_(machine),
      screen_(machine, adapter_, mouse_),
      console_(machine),
      menu_bar_(machine, screen_, mouse_, console_),
      menu_text_(kMaxItem, kMaxMenu),
      menu_flags_(kMaxItem, kMaxMenu),
      dos_guard_(machine),
      memory_probes_(machine),
      file_tools_(machine, adapter_, screen_, mouse_, console_, dos_guard_) {}

Outcome Okapi::Run() {
  // Without 25 rows nothing is drawn: exit code 1 with the message, and the loop is never entered.
  if (!console_.SelectRows25()) return {1, "Illegal function call"};
  // The XMS figures are read once here; without a driver xms_texts_ stays empty, and ShowReport
  // passes it as it is.
  if (memory_probes_.XmsPresent() != 0) {
    probes::XmsRecord record;
    memory_probes_.XmsInfo(record);
    xms_texts_ = reports::MakeXmsTexts(record);
  }
  return {MainMenuLoop(), ""};
}

void Okapi::BuildMenuTables() {
  const char* const entries[kMaxMenu + 1][kMaxItem + 1] = {
      {"Equipment", "Memory", "CPU", "Printers"},
      {"Files", "Edit AUTOEXEC.BAT", "Edit CONFIG.SYS", "View COMSPEC"},
      {"Quit", "DOS", "No", ""}};
  for (int menu = 0; menu <= kMaxMenu; ++menu) {
    for (int item = 0; item <= kMaxItem; ++item) {
      // entries is indexed [menu][item], while the tables take (item, menu).
      menu_text_(item, menu) = entries[menu][item];
      // Titles (item 0) get flag 20 and every entry gets 0; Quit's item 3 is an empty text.
      menu_flags_(item, menu) = item == 0 ? 20 : 0;
    }
  }
}

void Okapi::TitleNotice() {
  // The mouse pointer is hidden while the bottom line is written and shown again after.
  mouse_.MouseHide();
  // Blanks all 80 columns of row 25 first, so nothing earlier remains between the title at column
  // 2, the clock at columns 24–44 and the notice at column 50.
  screen_.PrintAt(std::string(80, ' '), 25, 1, kBottomAttr);
  screen_.PrintAt(kTitle, 25, 2, kBottomAttr);
  screen_.PrintAt(kMakerNotice, 25, 50, kBottomAttr);
  mouse_.MouseShow();
}

uint32_t Okapi::WriteClock() {
  // The loop passes here many times a second, the text changes once a second: it is formatted
  // only when the reading it depends on has changed.
  const platform::DosDate date = machine_.GetDate();
  const platform::DosTime time = machine_.GetTime();
  // rounds_up is part of the reading because crossing 50 hundredths changes the text while the
  // second stays the same.
  const ClockReading reading{.year = date.cx_year,
                             .month = date.dh_month,
                             .day = date.dl_day,
                             .hour = time.ch_hour,
                             .minute = time.cl_minute,
                             .second = time.dh_second,
                             .rounds_up = time.dl_hundredths >= 50};
  // The empty check forces the first call to format even when the reading equals the default one.
  if (clock_text_.empty() || reading != clock_reading_) {
    clock_text_ = ClockText(date, time);
    clock_reading_ = reading;
  }
  screen_.PrintAt(clock_text_, kClockRow, kClockColumn, kBottomAttr);
  return MicrosToClockChange(time);
}

void Okapi::RestoreMainScreen() {
  // Needs the ScreenSave done in MainMenuLoop; until then MainScreenBuffer holds no screen.
  screen_.ScreenRestore(1, 1, 25, 80, MainScreenBuffer);
}

int Okapi::MainMenuLoop() {
  console_.Cls();
  // The start-up screen takes no typing, so it shows no text cursor (as after a file tool).
  console_.HideCursor();
  int16_t present = 0;
  mouse_.MouseReset(present);
  mouse_.MouseTextCursor(-2, 7);
  mouse_.MouseMoveTo(1, 1);
  mouse_.MouseShow();
  MainScreenBuffer.assign(ui::CellCount(1, 1, 25, 80) + 1, 0);
  console_.Locate(2, 1);
  // 1920 = 24 rows × 80 columns from row 2, which paints rows 2–25 in the body colour. TitleNotice
  // then repaints row 25.
  screen_.PrintAtCursor(std::string(1920, ' '), kBodyAttr);
  BuildMenuTables();
  menu_bar_.MenuBarDraw(menu_text_, menu_flags_);
  TitleNotice();
  // Saved only after the bar, body and bottom line are drawn, so each RestoreMainScreen brings all
  // of them back; the clock is rewritten on every pass anyway.
  screen_.ScreenSave(1, 1, 25, 80, MainScreenBuffer);

  for (;;) {
    const uint32_t until_clock_changes = WriteClock();
    ui::KeyString key = ui::InKey(machine_);
    int16_t menu_number;
    // Escape still goes through MenuPoll, but its result is replaced: Escape always opens the Quit
    // menu.
    if (key == keys::String(keys::kEscape)) {
      menu_bar_.MenuPoll(key, menu_text_, menu_flags_);
      menu_number = kQuitMenu;
    } else {
      menu_number = menu_bar_.MenuPoll(key, menu_text_, menu_flags_);
    }
    // A negative number means no menu was opened by this key or mouse state.
    if (menu_number < 0) {
      // Nothing more can happen before a key, the mouse or the clock's next second.
      ui::WaitForInput(machine_, until_clock_changes);
      continue;
    }
    // MenuPull writes the chosen item into ChoiceNumber and may turn key into Escape.
    menu_bar_.MenuPull(menu_text_, menu_flags_, menu_number, ChoiceNumber, key);
    // A pull-down closed with Escape (key, right button, release outside) chooses nothing.
    if (key == keys::String(keys::kEscape)) continue;
    // Only Quit > DOS returns true, which ends the loop with exit code 0.
    if (Dispatch(menu_number)) return 0;
  }
}

bool Okapi::Dispatch(int16_t menu) {
  if (menu == kFilesMenu) {
    RunFileTool();
    return false;
  }
  if (menu == kQuitMenu && ChoiceNumber == kQuitToDos) {
    RestoreMainScreen();
    // Resets the colours to 7 on 0 before clearing, so the screen left behind is not in the
    // program's colours.
    console_.Color(7, 0);
    mouse_.MouseHide();
    console_.Cls();
    return true;
  }
  if (menu == kEquipmentMenu && ChoiceNumber >= reports::kMemoryReport &&
      ChoiceNumber <= reports::kPortsReport) {
    RestoreMainScreen();
    mouse_.MouseHide();
    ShowReport(ChoiceNumber);
    mouse_.MouseMoveTo(1, 1);
    mouse_.MouseShow();
  }
  // Quit > No changes nothing; the file-tool entries join here as they are built.
  return false;
}

void Okapi::ShowReport(int16_t choice) {
  // The probes are built on each call, so every report asks for its figures again. Its text
  // reaches the screen through screen_.PrintAt.
  reports::ReportProbes probes{machine_, dos_guard_, adapter_, memory_probes_};
  const reports::ReportOutput out = [this](std::string_view text, int16_t row, int16_t col,
                                           int16_t attr) { screen_.PrintAt(text, row, col, attr); };
  reports::ShowReport(choice, probes, xms_texts_, out);
}

void Okapi::RunFileTool() {
  RestoreMainScreen();
  mouse_.MouseHide();
  // Any other Files item goes to EditStartupFile with its item number.
  if (ChoiceNumber == kViewComspec) {
    file_tools_.ViewEnvironment();
  } else {
    file_tools_.EditStartupFile(ChoiceNumber);
  }
  console_.HideCursor();
  mouse_.MouseMoveTo(1, 1);
  mouse_.MouseShow();
  // A second restore: the tool drew over the screen restored before it ran.
  RestoreMainScreen();
}

}  // namespace okapi::shell
