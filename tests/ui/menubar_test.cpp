/*
 * Tests the menu bar module on a fake machine: how row 1 is drawn, and how MenuPoll handles mouse
 * presses, Alt hot keys and bar-select mode. It also covers how MenuPull draws a pull-down, moves
 * through it by keyboard and mouse, and restores the screen. The fixture fills rows 2 to 25 with
 * varied cells and compares full-screen snapshots before and after. MenuPull runs its own loop, so
 * each test scripts input up front; StagedMachine stages then run inside that loop once the script
 * is used up, look at the open pull-down and script the next input with Next.
 */
#include "ui/menubar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "probes/display_adapter.h"
#include "tests/support/case_table.h"

namespace okapi::ui {
namespace {

using platform::FakeMachine;
using platform::InputStep;
using test_support::EachCase;

// Shift-flags value that the tests apply to the fake to make Alt held down; applying 0 releases
// it.
constexpr uint8_t kAltFlag = 0x08;
// Attributes the checks expect: plain bar and frame, disabled entry, hot-key letter, highlight,
// hot-key letter inside the highlight, and shadow.
constexpr int kBar = 30;
constexpr int kDisabled = 27;
constexpr int kHotKey = 67;
constexpr int kHighlight = 63;
constexpr int kHighlightKey = 120;
constexpr int kShadow = 8;
// Services enough for a few passes of the polling loops to see a scripted change.
constexpr int kSettle = 16;

const KeyString kEnterKey(1, '\r');
const KeyString kEscapeKey(1, '\x1b');

// Builds the two-character string InKey gives for an extended key: NUL followed by the scan code.
KeyString Extended(uint8_t scan) {
  return KeyString{'\0', static_cast<char>(scan)};
}

InputStep Enter() {
  return InputStep::Key(13, 28);
}
InputStep Escape() {
  return InputStep::Key(27, 1);
}
// Scripted key with character 0, which MenuPull and MenuPoll read as an extended key.
InputStep Scan(uint8_t scan) {
  return InputStep::Key(0, scan);
}
// Scripted key with scan code 0, read as a plain character.
InputStep Letter(char c) {
  return InputStep::Key(static_cast<uint8_t>(c), 0);
}
constexpr uint8_t kUp = 72;
constexpr uint8_t kDown = 80;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kHome = 71;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDelete = 83;
constexpr uint8_t kF1 = 59;

// A fake machine that runs the next stage of a test whenever its input script has run out: a
// stage looks at the screen while a pull-down is open and scripts the next input.
class StagedMachine : public FakeMachine {
 public:
  // Run first-in first-out, one per service in which the script has run out.
  std::deque<std::function<void()>> stages;

  void ServiceInterrupts() override {
    // The base services first, so this service's scripted input is applied before ScriptDone is
    // checked.
    FakeMachine::ServiceInterrupts();
    if (ScriptDone() && !stages.empty()) {
      // The stage is popped before it runs, so a stage that calls Next or adds stages sees a
      // consistent queue, and only one stage runs per exhausted script.
      auto stage = std::move(stages.front());
      stages.pop_front();
      stage();
    }
  }
};

using Menus = std::vector<std::vector<std::string>>;

// Row 0 of each list is the title and the rest are entries; Quit's empty third entry leaves it
// with two entries.
const Menus kMainMenus = {
    {"Equipment", "Memory", "CPU", "Printers"},
    {"Files", "Edit AUTOEXEC.BAT", "Edit CONFIG.SYS", "View COMSPEC"},
    {"Quit", "DOS", "No", ""},
};

// Where the main menu's titles sit: zone columns and the column of the hot-key letter.
struct TitleSpot {
  int first;
  int last;
  int letter;
};
// Each zone spans the title plus one blank on either side. Equipment starts at column 4 and is
// nine letters long, so its zone is 3 to 13 and its letter is at 4. Files starts at 4 + 9 + 2 + 20
// = 35, giving zone 34 to 40.
constexpr TitleSpot kMainTitles[] = {{3, 13, 4}, {34, 40, 35}, {61, 66, 62}};

// The menu and item that MenuPull left in its reference arguments, and the key it returned.
struct Outcome {
  int16_t menu;
  int16_t item;
  KeyString key;
};

class MenuBarTest : public testing::Test {
 protected:
  MenuBarTest() {
    // Caps idle services so that a loop that never ends is stopped.
    machine.idle_service_limit = 5000;
    int16_t present = 0;
    // The pointer is shown from the start; Pull then checks that MenuPull hides and shows it an
    // equal number of times.
    mouse.MouseReset(present);
    mouse.MouseShow();
    FillBody();
    SetMenus(kMainMenus, 3);
  }

  // Builds the tables (title flags 20, entry flags 0) and draws the bar with a fresh module.
  void SetMenus(const Menus& menus, int max_item) {
    // The sizes are the highest indices (entry, menu): three menus of four strings need
    // MenuText(3, 2), and shorter lists leave their last cells empty.
    text = MenuText(max_item, static_cast<int>(menus.size()) - 1);
    flags = MenuFlags(max_item, static_cast<int>(menus.size()) - 1);
    for (size_t m = 0; m < menus.size(); ++m) {
      for (size_t k = 0; k < menus[m].size(); ++k) {
        text(static_cast<int>(k), static_cast<int>(m)) = menus[m][k];
      }
      // Only titles get flags; entries stay at 0, which means enabled with their hot key at the
      // first letter.
      flags(0, static_cast<int>(m)) = 20;
    }
    FreshBar();
  }

  void FreshBar() {
    // A new MenuBar for each case, so bar-select mode and the last chosen entry do not carry over
    // from the previous case.
    bar = std::make_unique<MenuBar>(machine, screen, mouse, console);
    bar->MenuBarDraw(text, flags);
  }

  // Rows 2 to 25 full of different characters and attributes, so that every restore shows.
  void FillBody() {
    for (int row = 2; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        // Character and attribute both change with row and column, and the attribute is never 0.
        // For example, row 2, column 1 gives '!' + 15 = '0' with attribute 1 + 7 = 8.
        const char c = static_cast<char>('!' + (row * 7 + col) % 90);
        screen.PrintAt(std::string(1, c), static_cast<int16_t>(row), static_cast<int16_t>(col),
                       static_cast<int16_t>(1 + (row * 3 + col) % 126));
      }
    }
  }

  std::vector<uint16_t> Cells() {
    std::vector<uint16_t> cells;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        // The character goes in the low byte and the attribute in the high byte, stored row by row
        // at index (row - 1) * 80 + col - 1; CheckFrame and the tests index snapshots this way.
        cells.push_back(
            static_cast<uint16_t>(machine.CharAt(row, col) | (machine.AttrAt(row, col) << 8)));
      }
    }
    return cells;
  }

  std::vector<int> Attrs(int row, int c1, int c2) {
    std::vector<int> attrs;
    for (int col = c1; col <= c2; ++col) attrs.push_back(machine.AttrAt(row, col));
    return attrs;
  }

  // Row 1 as it should look: the plain bar, with the title letters painted, and with one title
  // selected in bar-select mode.
  static std::vector<int> ExpectedBar(bool letters, int selected = -1) {
    // Letters are painted only at the three main-menu letter columns; a selected title gets the
    // highlight across its whole zone and the highlight-key attribute on its letter.
    std::vector<int> attrs(80, kBar);
    for (int t = 0; t < 3; ++t) {
      if (letters) attrs[kMainTitles[t].letter - 1] = kHotKey;
    }
    if (selected >= 0) {
      const TitleSpot& spot = kMainTitles[selected];
      for (int col = spot.first; col <= spot.last; ++col) attrs[col - 1] = kHighlight;
      attrs[spot.letter - 1] = kHighlightKey;
    }
    return attrs;
  }

  std::pair<int, int> CursorCell() {
    const auto cursor = machine.video.GetCursor(0);
    // The BIOS cursor is zero-based; one is added so the result can be compared with 1-based
    // screen cells.
    return {cursor.dh_row + 1, cursor.dl_column + 1};
  }
  // The same bit 0x20 of the start line that Console::HideCursor sets.
  bool CursorHidden() { return (machine.video.GetCursor(0).ch_start & 0x20) != 0; }

  // One pass of the main loop: read a key without waiting, ask the menu bar.
  int16_t Poll() {
    // The key is kept in the fixture so tests can see what MenuPoll left in it: emptied when used,
    // or replaced by a made-up Escape.
    key = InKey(machine);
    return bar->MenuPoll(key, text, flags);
  }
  // Returns the first menu a pass asks for, or -1 if none does within the given number of passes.
  int16_t PollPasses(int passes) {
    for (int i = 0; i < passes; ++i) {
      if (const int16_t menu = Poll(); menu >= 0) return menu;
    }
    return -1;
  }
  int16_t PollKey(const KeyString& k) {
    key = k;
    return bar->MenuPoll(key, text, flags);
  }

  void EnterBarSelect() {
    // Alt goes down and then up with no key between, with a poll after each change; after that the
    // bar must show the first title selected.
    machine.Apply(InputStep::Flags(kAltFlag));
    ASSERT_EQ(PollKey(""), -1);
    machine.Apply(InputStep::Flags(0));
    ASSERT_EQ(PollKey(""), -1);
    ASSERT_EQ(Attrs(1, 1, 80), ExpectedBar(true, 0));
  }

  // The left button pressed on a title, as the main loop sees it.
  void PressTitle(int col, int16_t expected_menu) {
    // Row 1, the given column, left button down; tests release it with a later Mouse step whose
    // buttons are 0.
    machine.Apply(InputStep::Mouse(1, col, 1));
    ASSERT_EQ(PollKey(""), expected_menu);
  }

  // Runs MenuPull with the scripted steps; the stages run one by one whenever the script has
  // run out (each scripts the next input with Next).
  Outcome Pull(int16_t menu, int16_t item, std::vector<InputStep> steps,
               std::vector<std::function<void()>> stages = {}) {
    // The idle tail lets the loop pass over the last step before the script counts as done and a
    // stage runs.
    steps.push_back(InputStep::Idle(kSettle));
    machine.Script(std::move(steps));
    machine.stages.assign(stages.begin(), stages.end());
    const int shows = machine.mouse.show_counter();
    // Starting from "stale" shows that MenuPull always writes the key it ends with.
    KeyString result_key = "stale";
    bar->MenuPull(text, flags, menu, item, result_key);
    EXPECT_EQ(machine.mouse.show_counter(), shows) << "mouse pointer hide/show unbalanced";
    // A stage left over means MenuPull returned before the test had looked at every step; the
    // queue is cleared anyway so the next Pull starts empty.
    EXPECT_TRUE(machine.stages.empty()) << "the menu closed before every stage ran";
    machine.stages.clear();
    return {menu, item, result_key};
  }
  // Called from inside a stage to script what the open pull-down should see next.
  void Next(std::vector<InputStep> steps) {
    steps.push_back(InputStep::Idle(kSettle));
    machine.Script(std::move(steps));
  }

  // Declared first because the members after it take it by reference and are built in declaration
  // order; Screen needs adapter and mouse already built.
  StagedMachine machine;
  probes::DisplayAdapter adapter{machine};
  Mouse mouse{machine};
  Screen screen{machine, adapter, mouse};
  Console console{machine};
  // Empty until the constructor's SetMenus fills the tables.
  MenuText text{0, 0};
  MenuFlags flags{0, 0};
  std::unique_ptr<MenuBar> bar;
  KeyString key;
};

// ---------------------------------------------------------------------------------------------
// The bar

TEST_F(MenuBarTest, BarShowsTheTitlesAtTheirColumnsInTheBarColour) {
  // The replace offsets are zero-based, so offset 3 puts "Equipment" at column 4.
  std::string expected(80, ' ');
  expected.replace(3, 9, "Equipment");
  expected.replace(34, 5, "Files");
  expected.replace(61, 4, "Quit");
  EXPECT_EQ(machine.RowText(1), expected);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(false));
}

TEST_F(MenuBarTest, ExtraColumnsOfATitleMoveItAndEveryTitleAfterIt) {
  // The low byte of a title's flags is extra columns before it; a change here moves every later
  // title by the same amount.
  flags(0, 1) = 0;  // Files directly two columns after Equipment
  flags(0, 2) = 5;
  bar->MenuBarDraw(text, flags);
  std::string expected(80, ' ');
  expected.replace(3, 9, "Equipment");
  expected.replace(14, 5, "Files");  // 4 + 9 + 2
  expected.replace(26, 4, "Quit");   // 15 + 5 + 2 + 5
  EXPECT_EQ(machine.RowText(1), expected);
}

TEST_F(MenuBarTest, TitleRunningPastColumn80IsCut) {
  text(0, 2) = "Quit and some more words past the end";
  const auto before = Cells();
  bar->MenuBarDraw(text, flags);
  // Quit starts at column 62, so only the 19 characters up to column 80 are drawn.
  EXPECT_EQ(machine.Text(1, 62, 19), "Quit and some more ");
  const auto after = Cells();
  // Snapshot indices 80 and beyond are rows 2 to 25, which must be unchanged.
  EXPECT_TRUE(std::equal(after.begin() + 80, after.end(), before.begin() + 80))
      << "nothing written past the bar";
}

TEST_F(MenuBarTest, PressOnRow1OpensTheTitleWhoseZoneHoldsTheColumn) {
  struct Case {
    int col;
    int16_t menu;
  };
  // Each zone's first and last columns open the title, and the columns just outside it open
  // nothing.
  const Case cases[] = {{2, -1}, {3, 0},   {4, 0},   {13, 0}, {14, -1}, {33, -1}, {34, 1},
                        {40, 1}, {41, -1}, {60, -1}, {61, 2}, {66, 2},  {67, -1}, {80, -1}};
  for (const Case& c : cases) {
    FreshBar();
    machine.Apply(InputStep::Mouse(1, c.col, 1));
    EXPECT_EQ(PollKey(""), c.menu) << "column " << c.col;
    // The button is released after each case so the next one starts with a fresh press.
    machine.Apply(InputStep::Mouse(1, c.col, 0));
  }
  machine.Apply(InputStep::Mouse(2, 5, 1));
  EXPECT_EQ(PollKey(""), -1) << "a press below the bar opens nothing";
  // Button value 2 on row 1 still opens the title under the pointer.
  machine.Apply(InputStep::Mouse(1, 5, 2));
  EXPECT_EQ(PollKey(""), 0) << "any button opens the title";
}

TEST_F(MenuBarTest, AltAndTheHotKeyOfATitleOpensIt) {
  struct Case {
    std::string title;
    int16_t flag;
    uint8_t scan;
    int16_t menu;
  };
  const Case cases[] = {
      {"Files", 20, 33, 1},       // Alt+F
      {"files", 20, 33, 1},       // the letter in upper case
      {"Files", 0x0114, 23, 1},   // hot key at position 1: Alt+I
      {"Files", 0x0114, 33, -1},  //   ... and no longer Alt+F
      {"2nd", 20, 121, 1},        // Alt+2
      {"0th", 20, 129, 1},        // Alt+0
      {"2nd", 20, 3, -1},         // the plain scan code of the digit is not Alt+2
      {"Zip", 20, 44, 1},         // Alt+Z, the last row of letters
      {"-dash", 20, 130, -1},     // no key for the character: no hot key
      {" blank", 20, 130, -1},    // a blank is no letter: neither Alt+-...
      {" blank", 20, 11, -1},     //   ... nor its own position in the scan table
      {"Files", 0x0914, 0, -1},   // letter past the end of the title: no hot key...
      {"Files", 0x0914, 33, -1},  //   ... so not Alt+F either
  };
  for (const Case& c : cases) {
    text(0, 1) = c.title;
    flags(0, 1) = c.flag;
    FreshBar();
    EXPECT_EQ(PollKey(Extended(c.scan)), c.menu) << c.title << " scan " << int(c.scan);
  }
  text(0, 1) = "Files";
  flags(0, 1) = 20;
  FreshBar();
  // With normal flags restored, Alt+E reaches Equipment and Alt+Q reaches Quit.
  EXPECT_EQ(PollKey(Extended(18)), 0) << "Alt+E";
  EXPECT_EQ(PollKey(Extended(16)), 2) << "Alt+Q";
  EXPECT_EQ(PollKey("E"), -1) << "a plain letter is no hot key";
}

TEST_F(MenuBarTest, AltFThroughTheMainLoopReturnsFilesAndLeavesTheBarPlain) {
  // Alt goes down in the same script as the key, so PollPasses gets menu 1; the bar must end
  // plain, with no letters left and the cursor shown.
  machine.Script({InputStep::Flags(kAltFlag), Scan(33), InputStep::Idle(4)});
  EXPECT_EQ(PollPasses(4), 1);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(false));
  EXPECT_FALSE(CursorHidden());
}

// ---------------------------------------------------------------------------------------------
// MenuPoll: Alt held, bar-select mode

TEST_F(MenuBarTest, LoneAltPaintsTheLettersThenSelectsTheFirstTitle) {
  machine.Apply(InputStep::Flags(kAltFlag));
  // While Alt is held alone, the letters are painted and the cursor hidden; holding it longer
  // changes nothing.
  EXPECT_EQ(PollKey(""), -1);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(true));
  EXPECT_TRUE(CursorHidden());
  EXPECT_EQ(PollKey(""), -1);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(true)) << "still held: nothing changes";

  machine.Apply(InputStep::Flags(0));
  // Releasing Alt with no key between selects the first title, and no key is made up.
  EXPECT_EQ(PollKey(""), -1);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(true, 0));
  EXPECT_EQ(key, "");

  EXPECT_EQ(PollKey(Extended(kRight)), -1);
  EXPECT_EQ(key, "") << "the arrow is used";
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(true, 1));

  // Enter opens the selected title and gives the bar and the cursor back in their plain state.
  EXPECT_EQ(PollKey(kEnterKey), 1);
  EXPECT_EQ(key, "");
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(false));
  EXPECT_FALSE(CursorHidden());
}

TEST_F(MenuBarTest, LoneAltThroughTheMainLoopThenRightAndEnterOpensFiles) {
  InputStep alt = InputStep::Flags(kAltFlag);
  alt.hold = 4;
  // The whole lone-Alt, Right, Enter sequence goes through the polling loop alone, with idle gaps,
  // and must open Files within 40 passes.
  machine.Script({alt, InputStep::Flags(0), InputStep::Idle(kSettle), Scan(kRight),
                  InputStep::Idle(kSettle), Enter()});
  EXPECT_EQ(PollPasses(40), 1);
}

TEST_F(MenuBarTest, SecondLoneAltLeavesBarSelectAndRedrawsTheBar) {
  EnterBarSelect();
  // A second lone Alt leaves the selection as it is while held; its release redraws the plain bar
  // and sets the key to Escape, so a later Enter opens nothing.
  machine.Apply(InputStep::Flags(kAltFlag));
  EXPECT_EQ(PollKey(""), -1);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(true, 0)) << "letters are not painted again";
  machine.Apply(InputStep::Flags(0));
  EXPECT_EQ(PollKey(""), -1);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(false));
  EXPECT_EQ(key, kEscapeKey);
  EXPECT_EQ(PollKey(kEnterKey), -1) << "bar-select mode is over";
}

TEST_F(MenuBarTest, KeysInBarSelectMode) {
  struct Case {
    KeyString key;
    int16_t menu;
    int selected_after;  // -1: the bar is plain again
    bool key_used;
  };
  // Enter, Up and Down open the selected first title, and a title letter opens that title; all of
  // these use the key. Keys with no meaning leave bar-select mode and stay in the key. Left from
  // the first title wraps to the last and stays in the mode.
  const Case cases[] = {
      {kEnterKey, 0, -1, true},
      {Extended(kUp), 0, -1, true},
      {Extended(kDown), 0, -1, true},
      {"f", 1, -1, true},
      {"Q", 2, -1, true},
      {"x", -1, -1, false},  // no title has that letter
      {kEscapeKey, -1, -1, false},
      {Extended(kDelete), -1, -1, false},
      {Extended(kF1), -1, -1, false},
      {"\t", -1, -1, false},
      {Extended(kLeft), -1, 2, true},  // from the first title to the last
      {Extended(kRight), -1, 1, true},
  };
  for (const Case& c : EachCase(cases, &Case::key)) {
    FreshBar();
    EnterBarSelect();
    EXPECT_EQ(PollKey(c.key), c.menu);
    // A key that was used comes back empty.
    EXPECT_EQ(key.empty(), c.key_used);
    EXPECT_EQ(Attrs(1, 1, 80),
              c.selected_after < 0 ? ExpectedBar(false) : ExpectedBar(true, c.selected_after));
  }
}

TEST_F(MenuBarTest, RightFromTheLastTitleWrapsToTheFirst) {
  EnterBarSelect();
  PollKey(Extended(kLeft));
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(true, 2));
  PollKey(Extended(kRight));
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(true, 0));
  EXPECT_EQ(PollKey(Extended(kDown)), 0);
}

TEST_F(MenuBarTest, AltUsedWithAKeyIsNoLoneAlt) {
  struct Case {
    const char* what;
    bool key_with_alt_press;  // the key came in the same poll as Alt going down
  };
  // Whether Alt+X comes in the same poll as Alt going down or in a later one, Alt no longer counts
  // as lone: its release gives Escape and no bar-select mode.
  const Case cases[] = {{"Alt, then Alt+X", false}, {"Alt+X at once", true}};
  for (const Case& c : EachCase(cases, &Case::what)) {
    FreshBar();
    machine.Apply(InputStep::Flags(kAltFlag));
    if (c.key_with_alt_press) {
      EXPECT_EQ(PollKey(Extended(45)), -1);
    } else {
      EXPECT_EQ(PollKey(""), -1);
      EXPECT_EQ(PollKey(Extended(45)), -1);
    }
    machine.Apply(InputStep::Flags(0));
    EXPECT_EQ(PollKey(""), -1);
    EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(false)) << "no bar-select mode";
    EXPECT_EQ(key, kEscapeKey);
  }
}

TEST_F(MenuBarTest, AltReleasedWithKeysWaitingGoesBackToIdle) {
  machine.Apply(InputStep::Flags(kAltFlag));
  // A key typed while Alt is held is waiting when Alt comes up, so MenuPoll goes back to idle
  // without making up an Escape.
  PollKey("");
  machine.Apply(InputStep::Text("a"));
  machine.Apply(InputStep::Flags(0));
  EXPECT_EQ(PollKey(""), -1);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(false));
  EXPECT_EQ(key, "") << "a key is waiting: no Escape is made up";
}

TEST_F(MenuBarTest, MousePressInBarSelectModeOpensThatTitle) {
  EnterBarSelect();
  // Column 63 lies in Quit's zone 61 to 66; the press opens it straight from bar-select mode and
  // clears the selection.
  machine.Apply(InputStep::Mouse(1, 63, 1));
  EXPECT_EQ(PollKey(""), 2);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(false));
}

// ---------------------------------------------------------------------------------------------
// MenuPull: geometry, drawing and restore

// A pull-down's frame and what it must show with its first entry highlighted.
struct Frame {
  // Row of the bottom edge, the frame's left and right columns, the column where the entry text
  // starts, and whether the two-column shadow fits to the right.
  int menu;
  int bottom;
  int left;
  int right;
  int entry_col;
  bool right_shadow;
};

class PullDownTest : public MenuBarTest {
 protected:
  void CheckFrame(const Frame& f, const std::vector<uint16_t>& before) {
    // Reads the character a cell held in the snapshot taken before the pull-down opened.
    auto char_before = [&](int row, int col) {
      return static_cast<uint8_t>(before[(row - 1) * 80 + col - 1] & 0xFF);
    };
    // True if both character and attribute still match the snapshot.
    auto unchanged = [&](int row, int col) {
      return machine.CharAt(row, col) == char_before(row, col) &&
             machine.AttrAt(row, col) == (before[(row - 1) * 80 + col - 1] >> 8);
    };
    // l and r are the inner columns between the frame's sides, the span that the highlight and the
    // entry attributes cover.
    const int l = f.left + 1;
    const int r = f.right - 1;
    // Corner characters at row 2 and at the bottom row, horizontal edges between them and vertical
    // sides on the rows between; the whole top and bottom rows are in the bar attribute.
    EXPECT_EQ(machine.CharAt(2, f.left), 218);
    EXPECT_EQ(machine.CharAt(2, f.right), 191);
    EXPECT_EQ(machine.CharAt(f.bottom, f.left), 192);
    EXPECT_EQ(machine.CharAt(f.bottom, f.right), 217);
    for (int col = l; col <= r; ++col) {
      EXPECT_EQ(machine.CharAt(2, col), 196) << col;
      EXPECT_EQ(machine.CharAt(f.bottom, col), 196) << col;
    }
    for (int row = 3; row < f.bottom; ++row) {
      EXPECT_EQ(machine.CharAt(row, f.left), 179) << row;
      EXPECT_EQ(machine.CharAt(row, f.right), 179) << row;
    }
    EXPECT_EQ(Attrs(2, f.left, f.right), std::vector<int>(f.right - f.left + 1, kBar));
    EXPECT_EQ(Attrs(f.bottom, f.left, f.right), std::vector<int>(f.right - f.left + 1, kBar));

    // Entry k sits on row k + 2. Entry 1 is highlighted across l to r with its letter in the
    // highlight-key attribute; the others use the bar attribute with a hot-key letter. With entry
    // flags 0 the letter is the first character, at entry_col.
    for (int k = 1; k + 2 < f.bottom; ++k) {
      const std::string& entry = text(k, f.menu);
      const int row = k + 2;
      EXPECT_EQ(machine.Text(row, f.entry_col, static_cast<int>(entry.size())), entry);
      EXPECT_EQ(machine.CharAt(row, f.entry_col - 1), ' ');
      std::vector<int> attrs(r - l + 1, k == 1 ? kHighlight : kBar);
      attrs[f.entry_col - l] = k == 1 ? kHighlightKey : kHotKey;
      EXPECT_EQ(Attrs(row, l, r), attrs) << "entry " << k;
      EXPECT_EQ(machine.AttrAt(row, f.left), kBar);
      EXPECT_EQ(machine.AttrAt(row, f.right), kBar);
    }
    // The cursor rests on entry 1's first letter.
    EXPECT_EQ(CursorCell(), std::make_pair(3, f.entry_col));

    // The shadow darkens the cells and keeps their characters.
    const int shadow_row = f.bottom + 1;
    // The shadow row starts two columns right of the frame's left edge; its cells take the shadow
    // attribute but keep their characters.
    for (int col = f.left + 2; col <= f.right; ++col) {
      EXPECT_EQ(machine.AttrAt(shadow_row, col), kShadow) << "bottom shadow, column " << col;
      EXPECT_EQ(machine.CharAt(shadow_row, col), char_before(shadow_row, col));
    }
    EXPECT_TRUE(unchanged(shadow_row, f.left + 1));
    EXPECT_TRUE(unchanged(shadow_row, f.left));
    if (f.right_shadow) {
      for (int row = 3; row <= shadow_row; ++row) {
        for (int col = f.right + 1; col <= f.right + 2; ++col) {
          EXPECT_EQ(machine.AttrAt(row, col), kShadow) << "right shadow " << row << "," << col;
          EXPECT_EQ(machine.CharAt(row, col), char_before(row, col));
        }
      }
      // The right shadow starts on row 3, not on the top frame row, and stops at the bottom shadow
      // row.
      EXPECT_TRUE(unchanged(2, f.right + 1));
      EXPECT_TRUE(unchanged(shadow_row + 1, f.right + 1));
      if (f.right + 3 <= 80) {
        EXPECT_TRUE(unchanged(3, f.right + 3));
      }
    } else {
      // Nothing spills over into the start of the next rows.
      for (int row = 3; row <= shadow_row + 1; ++row) {
        // A shadow run past column 80 would land on columns 1 and 2 of the next row in linear
        // video memory, so those cells must stay unchanged.
        if (f.right < 80) {
          EXPECT_TRUE(unchanged(row, f.right + 1)) << row;
        }
        EXPECT_TRUE(unchanged(row, 1)) << row;
        EXPECT_TRUE(unchanged(row, 2)) << row;
      }
    }
    EXPECT_TRUE(unchanged(shadow_row + 1, f.left + 2));
  }

  void CheckPullDown(const Frame& f) {
    SCOPED_TRACE(testing::Message() << "menu " << f.menu);
    const auto before = Cells();
    // The stage checks the open frame against the snapshot, then scripts Escape to close it.
    const Outcome out = Pull(static_cast<int16_t>(f.menu), 0, {}, {[&] {
                               CheckFrame(f, before);
                               Next({Escape()});
                             }});
    EXPECT_EQ(out.menu, f.menu);
    EXPECT_EQ(out.item, 1);
    EXPECT_EQ(out.key, kEscapeKey);
    // After Escape every cell, bar included, must match the snapshot.
    EXPECT_EQ(Cells(), before) << "the screen is as it was before the pull-down";
  }
};

TEST_F(PullDownTest, MainMenuPullDowns) {
  // The left edge is the title zone's first column minus one and the right edge is left + longest
  // entry + 3. For Files that gives 33 + 17 + 3 = 53, and for Quit 60 + 3 + 3 = 66. The bottom row
  // is 2 + entries + 1, so Quit with two entries ends on row 5.
  const Frame frames[] = {
      {0, 6, 2, 13, 4, true},    // Equipment: shadow columns 14-15, bottom row 7
      {1, 6, 33, 53, 35, true},  // Files
      {2, 5, 60, 66, 62, true},  // Quit: two entries
  };
  for (const Frame& f : frames) CheckPullDown(f);
}

TEST_F(PullDownTest, TitleZoneIsHighlightedWhileOpen) {
  const auto out = Pull(1, 0, {}, {[&] {
                          std::vector<int> attrs = ExpectedBar(false);
                          for (int col = 34; col <= 40; ++col) attrs[col - 1] = kHighlight;
                          EXPECT_EQ(Attrs(1, 1, 80), attrs);
                          EXPECT_TRUE(CursorHidden());
                          Next({Enter()});
                        }});
  EXPECT_EQ(out.key, kEnterKey);
  EXPECT_EQ(Attrs(1, 1, 80), ExpectedBar(false));
}

TEST_F(PullDownTest, WidePullDownsNearTheRightEdge) {
  struct Case {
    int width;
    Frame frame;
  };
  // With the right edge at 78 the shadow fits in columns 79 and 80; at 79 or 80 it does not. A
  // 30-column entry would reach column 93, so the frame moves left to 80 - 30 - 3 = 47.
  const Case cases[] = {
      {15, {2, 5, 60, 78, 62, true}},   // L + W + 4 = 80: the shadow still fits
      {16, {2, 5, 60, 79, 62, false}},  // one column short for the shadow
      {17, {2, 5, 60, 80, 62, false}},  // the frame ends at column 80 in place
      {30, {2, 5, 47, 80, 49, false}},  // moved left so that the frame ends at 80
  };
  for (const Case& c : EachCase(cases, &Case::width)) {
    FillBody();
    std::string entry(static_cast<size_t>(c.width), 'o');
    entry[0] = 'N';
    text(2, 2) = entry;
    FreshBar();
    CheckPullDown(c.frame);
  }
}

TEST_F(PullDownTest, SeparatorJoinsTheFrameAndIsSkippedByTheArrows) {
  // A "-" entry is a separator. Equipment's longest entry is "Memory", so the frame spans columns
  // 2 to 11 and the separator is on row 4.
  SetMenus({{"Equipment", "Memory", "-", "CPU"}, {"Files", "View"}, {"Quit", "DOS"}}, 3);
  const auto before = Cells();
  Pull(0, 0, {}, {[&] {
         // Its ends meet the frame's sides with tee characters and a horizontal line runs between
         // them, all in the bar attribute.
         EXPECT_EQ(machine.CharAt(4, 2), 195);
         for (int col = 3; col <= 10; ++col) EXPECT_EQ(machine.CharAt(4, col), 196) << col;
         EXPECT_EQ(machine.CharAt(4, 11), 180);
         EXPECT_EQ(Attrs(4, 2, 11), std::vector<int>(10, kBar));
         Next({Escape()});
       }});
  EXPECT_EQ(Cells(), before);

  struct Case {
    std::vector<InputStep> keys;
    int16_t item;
  };
  // Down from entry 1 skips the separator to entry 3, and a second Down wraps back to entry 1.
  const Case cases[] = {
      {{Scan(kDown)}, 3},
      {{Scan(kDown), Scan(kUp)}, 1},
      {{Scan(kEnd), Scan(kUp)}, 1},
      {{Scan(kDown), Scan(kDown)}, 1},
  };
  for (const Case& c : EachCase(cases)) {
    FreshBar();
    std::vector<InputStep> steps = c.keys;
    steps.push_back(InputStep::Idle(kSettle));
    steps.push_back(Enter());
    const Outcome out = Pull(0, 0, steps);
    EXPECT_EQ(out.item, c.item);
    EXPECT_EQ(out.key, kEnterKey);
  }
}

TEST_F(PullDownTest, DisabledEntryIsGreyedAndCannotBeChosen) {
  // Flags of 1 on an entry disable it; here the entry is entry 2 of Files, on row 4.
  flags(2, 1) = 1;  // Edit CONFIG.SYS
  FreshBar();
  const auto before = Cells();
  const Outcome out = Pull(
      1, 0, {},
      {[&] {
         // The entry's 15 characters, from column 35, are all greyed, with no hot-key attribute.
         EXPECT_EQ(Attrs(4, 35, 49), std::vector<int>(15, kDisabled)) << "no hot-key letter either";
         Next({Scan(kDown)});
       },
       [&] {
         // The arrows can land on a disabled entry and highlight it across 34 to 52; Enter on it
         // does nothing and the pull-down stays open.
         EXPECT_EQ(Attrs(4, 34, 52), std::vector<int>(19, kHighlight))
             << "the arrows reach it; its letter is not shown";
         Next({Enter()});
       },
       [&] {
         EXPECT_EQ(Attrs(4, 34, 52), std::vector<int>(19, kHighlight)) << "Enter did nothing";
         Next({Scan(kUp)});
       },
       [&] {
         EXPECT_EQ(Attrs(4, 34, 52), std::vector<int>(19, kDisabled));
         EXPECT_EQ(machine.AttrAt(3, 34), kHighlight);
         Next({Escape()});
       }});
  EXPECT_EQ(out.item, 1);
  EXPECT_EQ(out.key, kEscapeKey);
  EXPECT_EQ(Cells(), before);
}

TEST_F(PullDownTest, LetterSearchSkipsDisabledEntries) {
  // Entry 1 is disabled; Down moves to entry 2. E then searches from entry 3, wraps, passes over
  // the disabled entry 1 and finds entry 2 again.
  flags(1, 1) = 1;  // Edit AUTOEXEC.BAT
  FreshBar();
  const Outcome out = Pull(
      1, 0,
      {Scan(kDown), InputStep::Idle(kSettle), Letter('E'), InputStep::Idle(kSettle), Escape()});
  EXPECT_EQ(out.item, 2) << "E passes over the disabled entry and finds the current one";
}

// ---------------------------------------------------------------------------------------------
// MenuPull: keys

TEST_F(PullDownTest, LetterSearchStartsAfterTheCurrentEntryAndWraps) {
  struct Case {
    std::string letters;
    int16_t item;
  };
  // E from entry 1 finds entry 2; a second E wraps to entry 1, and a third finds 2. V finds entry
  // 3 in either case. A letter no entry has leaves the highlight in place.
  const Case cases[] = {{"E", 2}, {"EE", 1}, {"EEE", 2}, {"V", 3},
                        {"v", 3}, {"VE", 1}, {"X", 1},   {"-", 1}};
  for (const Case& c : EachCase(cases, &Case::letters)) {
    FreshBar();
    std::vector<InputStep> steps;
    for (char letter : c.letters) {
      steps.push_back(Letter(letter));
      steps.push_back(InputStep::Idle(kSettle));
    }
    steps.push_back(Escape());
    const Outcome out = Pull(1, 0, steps);
    EXPECT_EQ(out.menu, 1);
    EXPECT_EQ(out.item, c.item);
    EXPECT_EQ(out.key, kEscapeKey) << "a letter only moves the highlight";
  }
}

TEST_F(PullDownTest, ArrowsHomeEndAndSwitchingMenus) {
  struct Case {
    int16_t menu;
    std::vector<uint8_t> scans;
    int16_t menu_after;
    int16_t item_after;
  };
  // Up or Down wraps within a menu, Left and Right wrap across menus, and a switched menu starts
  // on entry 1. Quit has two entries, so Up from its entry 1 gives entry 2.
  const Case cases[] = {
      {0, {kUp}, 0, 3},          // Up on the first entry goes to the last
      {0, {kEnd, kDown}, 0, 1},  // Down on the last goes to the first
      {0, {kDown, kDown}, 0, 3}, {0, {kEnd, kHome}, 0, 1},
      {0, {kLeft}, 2, 1},        // Left on the first menu opens the last
      {2, {kRight}, 0, 1},       // Right on the last opens the first
      {1, {kEnd, kLeft}, 0, 1},  // a menu switch starts at entry 1
      {1, {kRight, kUp}, 2, 2},  // Quit has two entries
      {0, {kF1}, 0, 1},          // other keys do nothing
  };
  for (const Case& c : EachCase(cases, [](const Case& c) { return std::pair(c.menu, c.scans); })) {
    FreshBar();
    const auto before = Cells();
    std::vector<InputStep> steps;
    for (uint8_t scan : c.scans) {
      steps.push_back(Scan(scan));
      steps.push_back(InputStep::Idle(kSettle));
    }
    steps.push_back(Enter());
    const Outcome out = Pull(c.menu, 0, steps);
    EXPECT_EQ(out.menu, c.menu_after);
    EXPECT_EQ(out.item, c.item_after);
    EXPECT_EQ(out.key, kEnterKey);
    EXPECT_EQ(Cells(), before);
  }
}

TEST_F(PullDownTest, SwitchingMenusRestoresTheOldPullDown) {
  const auto before = Cells();
  // After Left, Files's top-left corner cell and its shadow corner at row 7, column 54 show their
  // old contents again. Equipment's corner sits at row 2, column 2, and only Equipment's zone is
  // highlighted.
  Pull(1, 0, {Scan(kLeft)}, {[&] {
         // Files is gone (its cells as before), Equipment is open.
         EXPECT_EQ(machine.CharAt(2, 33), before[80 + 32] & 0xFF);
         EXPECT_EQ(machine.AttrAt(7, 54), before[6 * 80 + 53] >> 8);
         EXPECT_EQ(machine.CharAt(2, 2), 218);
         EXPECT_EQ(Attrs(1, 34, 40), std::vector<int>(7, kBar));
         EXPECT_EQ(Attrs(1, 3, 13), std::vector<int>(11, kHighlight));
         Next({Escape()});
       }});
  EXPECT_EQ(Cells(), before);
}

TEST_F(PullDownTest, SameMenuReopensAtTheEntryChosenLastTime) {
  Outcome out = Pull(1, 0, {Scan(kDown), InputStep::Idle(kSettle), Enter()});
  ASSERT_EQ(out.item, 2);
  // Reopening the same menu with the returned item highlights entry 2 on row 4 at once.
  out = Pull(out.menu, out.item, {}, {[&] {
               EXPECT_EQ(machine.AttrAt(4, 40), kHighlight);
               EXPECT_EQ(machine.AttrAt(3, 40), kBar);
               Next({Enter()});
             }});
  EXPECT_EQ(out.item, 2);
  // A different menu, or item 0, starts on entry 1.
  out = Pull(0, 2, {Enter()});
  EXPECT_EQ(out.item, 1) << "another menu starts at entry 1";
  out = Pull(0, 0, {Enter()});
  EXPECT_EQ(out.item, 1) << "item 0 means entry 1";
}

TEST_F(PullDownTest, AltAndAnEntryLetterHighlightsItAndReleasingAltChoosesIt) {
  // Scan 18 with Alt held acts like E and highlights entry 2. Releasing Alt then chooses it with
  // Enter.
  const Outcome out = Pull(1, 0, {InputStep::Flags(kAltFlag), Scan(18)},  // Alt+E
                           {[&] {
                             EXPECT_EQ(machine.AttrAt(4, 40), kHighlight);
                             Next({InputStep::Flags(0)});
                           }});
  EXPECT_EQ(out.menu, 1);
  EXPECT_EQ(out.item, 2);
  EXPECT_EQ(out.key, kEnterKey);
}

// Alt held and released inside the pull-down with no letter in between chooses nothing; the
// scripted Escape is what ends it.
TEST_F(PullDownTest, AltHeldOnOpeningAndReleasedWithoutALetterChoosesNothing) {
  const Outcome out = Pull(1, 0,
                           {InputStep::Flags(kAltFlag), InputStep::Idle(kSettle),
                            InputStep::Flags(0), InputStep::Idle(kSettle), Escape()});
  EXPECT_EQ(out.key, kEscapeKey);
  EXPECT_EQ(out.item, 1);
}

TEST_F(PullDownTest, AltPlusAKeyThatIsNoLetterMatchesNothing) {
  // Alt+Backspace (scan 14) and Alt+- (scan 130) sit on blanks of the scan table; they must not
  // find an entry whose hot key is a blank.
  text(2, 2) = "No way";
  // The high byte 2 puts No way's hot key on its blank at position 2; scan 200 is tried as well,
  // and none of the three may move the highlight.
  flags(2, 2) = 0x0200;
  FreshBar();
  const Outcome out =
      Pull(2, 0,
           {InputStep::Flags(kAltFlag), Scan(14), InputStep::Idle(kSettle), Scan(130),
            InputStep::Idle(kSettle), Scan(200), InputStep::Idle(kSettle), InputStep::Flags(0),
            InputStep::Idle(kSettle), Escape()});
  EXPECT_EQ(out.item, 1);
  EXPECT_EQ(out.key, kEscapeKey);
}

// ---------------------------------------------------------------------------------------------
// MenuPull: mouse

TEST_F(PullDownTest, PressOnATitleOpensWithoutHighlightDragHighlightsReleaseChooses) {
  const auto before = Cells();
  // A press on the title opens the menu with no entry highlighted. The drag then highlights
  // whatever entry is under the pointer, and the release over entry 2 chooses it.
  PressTitle(36, 1);
  const Outcome out = Pull(1, 0, {},
                           {[&] {
                              for (int row = 3; row <= 5; ++row) {
                                std::vector<int> attrs(19, kBar);
                                attrs[1] = kHotKey;
                                EXPECT_EQ(Attrs(row, 34, 52), attrs) << "no highlight yet";
                              }
                              Next({InputStep::Mouse(4, 40, 1)});
                            },
                            [&] {
                              EXPECT_EQ(machine.AttrAt(4, 40), kHighlight);
                              Next({InputStep::Mouse(5, 40, 1)});
                            },
                            [&] {
                              EXPECT_EQ(machine.AttrAt(4, 40), kBar);
                              EXPECT_EQ(machine.AttrAt(5, 40), kHighlight);
                              Next({InputStep::Mouse(4, 40, 1)});
                            },
                            [&] { Next({InputStep::Mouse(4, 40, 0)}); }});
  EXPECT_EQ(out.menu, 1);
  EXPECT_EQ(out.item, 2);
  EXPECT_EQ(out.key, kEnterKey);
  EXPECT_EQ(Cells(), before);
}

TEST_F(PullDownTest, WhereTheLeftButtonIsReleased) {
  struct Case {
    int row;
    int col;
    KeyString key;
    int16_t item;
  };
  // Files: highlight columns L = 34 to R = 52, entries on rows 3 to 5.
  const Case cases[] = {
      {4, 40, kEnterKey, 2},   {4, 35, kEnterKey, 2}, {4, 51, kEnterKey, 2},
      {5, 45, kEnterKey, 3},   // moved and released between two passes: the entry under it
      {4, 34, kEscapeKey, 2},  // on L
      {4, 52, kEscapeKey, 2},  // on R
      {4, 53, kEscapeKey, 2},  // on the frame
      {2, 40, kEscapeKey, 2},  // top frame row
      {7, 40, kEscapeKey, 2},  // shadow row
      {15, 10, kEscapeKey, 2},
  };
  for (const Case& c : EachCase(cases, [](const Case& c) { return std::pair(c.row, c.col); })) {
    FreshBar();
    PressTitle(36, 1);
    const Outcome out = Pull(1, 0, {InputStep::Mouse(4, 40, 1)}, {[&] {
                               EXPECT_EQ(machine.AttrAt(4, 40), kHighlight);
                               Next({InputStep::Mouse(c.row, c.col, 0)});
                             }});
    EXPECT_EQ(out.key, c.key);
    EXPECT_EQ(out.item, c.item);
  }
}

TEST_F(PullDownTest, ReleaseOnTheBarKeepsTheMenuOpenWithItsHighlight) {
  PressTitle(36, 1);
  // A release on the bar keeps Files open with entry 1 highlighted, and the keyboard still works
  // afterwards.
  const Outcome out = Pull(1, 0, {},
                           {[&] { Next({InputStep::Mouse(1, 37, 0)}); },
                            [&] {
                              EXPECT_EQ(machine.CharAt(2, 33), 218);
                              EXPECT_EQ(machine.AttrAt(3, 40), kHighlight);
                              Next({Scan(kDown)});
                            },
                            [&] { Next({Enter()}); }});
  EXPECT_EQ(out.item, 2);
  EXPECT_EQ(out.key, kEnterKey);
}

TEST_F(PullDownTest, DraggingAlongTheBarOpensTheMenuUnderThePointer) {
  const auto before = Cells();
  PressTitle(36, 1);
  // Dragging to column 5 on row 1 closes Files, opens Equipment with no highlight and moves
  // Files's highlight off its title. The release over row 5 then chooses Equipment's entry 3.
  const Outcome out = Pull(1, 0, {InputStep::Mouse(1, 5, 1)},
                           {[&] {
                              EXPECT_EQ(machine.CharAt(2, 2), 218) << "Equipment is open";
                              EXPECT_EQ(machine.CharAt(2, 33), before[80 + 32] & 0xFF);
                              EXPECT_EQ(Attrs(1, 34, 40), std::vector<int>(7, kBar));
                              EXPECT_EQ(machine.AttrAt(3, 5), kBar) << "no highlight yet";
                              Next({InputStep::Mouse(5, 6, 1)});
                            },
                            [&] {
                              EXPECT_EQ(machine.AttrAt(5, 6), kHighlight);
                              Next({InputStep::Mouse(5, 6, 0)});
                            }});
  EXPECT_EQ(out.menu, 0);
  EXPECT_EQ(out.item, 3);
  EXPECT_EQ(out.key, kEnterKey);
  EXPECT_EQ(Cells(), before);
}

TEST_F(PullDownTest, RightButtonEndsWithEscapeOnceReleased) {
  const auto before = Cells();
  // The right button ends with Escape but only after its release, and keeps the entry set by Down.
  const Outcome out =
      Pull(0, 0, {Scan(kDown), InputStep::Idle(kSettle), InputStep::Mouse(10, 30, 2)},
           // The menu is still waiting for the release when the script ends.
           {[&] { Next({InputStep::Mouse(10, 30, 0)}); }});
  EXPECT_EQ(out.key, kEscapeKey);
  EXPECT_EQ(out.item, 2);
  EXPECT_EQ(Cells(), before);
}

// Between its passes the pull-down sleeps until input comes, with no deadline, and so does its
// wait for the right button's release: time passes only while nothing comes.
TEST_F(PullDownTest, BetweenPassesThePullDownWaitsForInputAlone) {
  // Every sleep lasts one full kWaitForInput, so the clock advances only in whole steps of it.
  const Outcome out = Pull(0, 0, {InputStep::Idle(kSettle), InputStep::Mouse(10, 30, 2)},
                           {[&] { Next({InputStep::Mouse(10, 30, 0)}); }});
  EXPECT_EQ(out.key, kEscapeKey);
  ASSERT_FALSE(machine.sleeps.empty());
  for (const uint64_t sleep : machine.sleeps) EXPECT_EQ(sleep, platform::Machine::kWaitForInput);
  EXPECT_GT(machine.clock_micros, 0u);
  EXPECT_EQ(machine.clock_micros % platform::Machine::kWaitForInput, 0u);
}

TEST_F(PullDownTest, DragOntoASeparatorKeepsTheCurrentEntryAndEndsTheDrag) {
  SetMenus({{"Equipment", "Memory", "-", "CPU"}, {"Files", "View"}, {"Quit", "DOS"}}, 3);
  // Released on the separator, or moved on to another entry and released before the next pass.
  const std::pair<int, int> releases[] = {{4, 5}, {5, 5}};
  // Both releases come after the drag onto the separator on row 4, which left entry 1 highlighted;
  // the drag has ended, so neither release chooses an entry, and the menu stays open.
  for (const auto& [row, col] : EachCase(releases, std::identity{})) {
    FreshBar();
    const Outcome out = Pull(0, 0, {},
                             {[&] { Next({InputStep::Mouse(4, 5, 1)}); },
                              [&] {
                                EXPECT_EQ(machine.AttrAt(3, 5), kHighlight);
                                EXPECT_EQ(machine.AttrAt(4, 5), kBar);
                                Next({InputStep::Mouse(row, col, 0)});
                              },
                              [&] {
                                EXPECT_EQ(machine.CharAt(2, 2), 218) << "still open";
                                Next({Escape()});
                              }});
    EXPECT_EQ(out.item, 1);
    EXPECT_EQ(out.key, kEscapeKey);
  }
}

TEST_F(PullDownTest, MenuWithoutEntriesIsOnlyAHighlightedTitle) {
  SetMenus({{"Equipment", "Memory"}, {"Files", "View"}, {"Quit", "DOS"}, {"Help"}}, 3);
  // With 0 extra columns, Help starts at 62 + 4 + 2 = 68, so its zone is 67 to 72.
  flags(0, 3) = 0;  // "Help" at column 68, zone 67-72
  FreshBar();
  const auto before = Cells();
  PressTitle(69, 3);
  Outcome out = Pull(3, 0, {}, {[&] {
                       // An entryless menu only highlights its title zone and leaves rows 2 to 25
                       // untouched; a release on the bar chooses it with Enter and item 1.
                       EXPECT_EQ(Attrs(1, 67, 72), std::vector<int>(6, kHighlight));
                       std::vector<uint16_t> now = Cells();
                       EXPECT_TRUE(std::equal(now.begin() + 80, now.end(), before.begin() + 80))
                           << "nothing below the bar";
                       Next({InputStep::Mouse(1, 69, 0)});
                     }});
  EXPECT_EQ(out.menu, 3);
  EXPECT_EQ(out.item, 1);
  EXPECT_EQ(out.key, kEnterKey) << "released on the bar";
  EXPECT_EQ(Cells(), before);

  // Item 5 becomes 1, and arrows, Home, End and letters have nothing to move to.
  out = Pull(3, 5,
             {Scan(kDown), Scan(kUp), Scan(kHome), Scan(kEnd), Letter('H'),
              InputStep::Idle(kSettle), Enter()});
  EXPECT_EQ(out.item, 1);
  EXPECT_EQ(out.key, kEnterKey);
  // Right from the last menu wraps to Equipment.
  out = Pull(3, 0, {Scan(kRight)}, {[&] {
               EXPECT_EQ(machine.CharAt(2, 2), 218) << "Right wraps to Equipment";
               Next({Escape()});
             }});
  EXPECT_EQ(out.menu, 0);
  EXPECT_EQ(Cells(), before);
}

TEST_F(PullDownTest, MouseCellHeightIsSevenOnlyAbove43RowsUnderDos10) {
  struct Case {
    uint8_t rows_minus_one;
    uint8_t dos_major;
    int16_t item;
  };
  // The pointer at pixel row 56: text row 8 with 8-pixel cells, row 9 with 7-pixel cells.
  const Case cases[] = {{49, 10, 7}, {43, 10, 7}, {42, 10, 6}, {49, 5, 6}, {24, 10, 6}};
  const auto rows_and_dos = [](const Case& c) {
    return testing::Message() << int(c.rows_minus_one) + 1 << " rows, DOS " << int(c.dos_major);
  };
  for (const Case& c : EachCase(cases, rows_and_dos)) {
    machine.memory.Byte(platform::Linear(platform::bda::kSegment, platform::bda::kRowsMinusOne)) =
        c.rows_minus_one;
    machine.version = {c.dos_major, 0};
    SetMenus({{"Equipment", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"},
              {"Files", "View"}},
             8);
    const Outcome out = Pull(0, 0,
                             {InputStep::Idle(kSettle), InputStep::Mouse(8, 5, 1),
                              InputStep::Idle(kSettle), InputStep::Mouse(8, 5, 0)});
    EXPECT_EQ(out.item, c.item);
    EXPECT_EQ(out.key, kEnterKey);
  }
}

// ---------------------------------------------------------------------------------------------
// Tables that break the rules

TEST_F(PullDownTest, BadTablesNeverCrashAndTheScreenComesBack) {
  // An empty title, a 100-character entry, two separators in a row, an empty entry before a later
  // one, a 90-character title, a menu with no entries and 28 entries, more than the screen holds.
  SetMenus(
      {{"", "x", "y"},
       {"Long", std::string(100, 'L'), "-", "-", "short", "", "after the end"},
       {std::string(90, 'T'), "a"},
       {"NoEntries"},
       {"Many", "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14",
        "15",   "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28"}},
      29);
  // Hot-key positions of 127 and 96 lie far past their strings, and 0xFF extra columns would push
  // the last title off the bar.
  flags(0, 1) = static_cast<int16_t>(0x7F14);  // hot key far past the end of "Long"
  flags(1, 1) = static_cast<int16_t>(0x6000);  // and of the long entry
  flags(0, 4) = static_cast<int16_t>(0x00FF);
  FreshBar();
  const auto before = Cells();

  // Bar-select across every title, then open each one in turn and poke at it.
  machine.Apply(InputStep::Flags(kAltFlag));
  EXPECT_EQ(PollKey(""), -1);
  machine.Apply(InputStep::Flags(0));
  EXPECT_EQ(PollKey(""), -1);
  // More Right and Left presses than there are titles, so bar-select wraps in both directions
  // before Enter.
  for (int i = 0; i < 7; ++i) PollKey(Extended(kRight));
  for (int i = 0; i < 9; ++i) PollKey(Extended(kLeft));
  EXPECT_GE(PollKey(kEnterKey), 0);
  for (int16_t menu = 0; menu <= 4; ++menu) {
    SCOPED_TRACE(testing::Message() << "menu " << menu);
    std::vector<InputStep> steps;
    for (uint8_t scan : {kDown, kDown, kDown, kUp, kUp, kUp, kUp, kEnd, kDown, kHome, kUp}) {
      steps.push_back(Scan(scan));
      steps.push_back(InputStep::Idle(8));
    }
    steps.push_back(Letter('L'));
    steps.push_back(InputStep::Idle(8));
    steps.push_back(Letter('2'));
    steps.push_back(InputStep::Idle(8));
    steps.push_back(InputStep::Mouse(3, 79, 1));
    steps.push_back(InputStep::Idle(kSettle));
    steps.push_back(InputStep::Mouse(24, 40, 1));
    steps.push_back(InputStep::Idle(kSettle));
    steps.push_back(InputStep::Mouse(24, 40, 0));  // outside: Escape
    // Item 99 is out of range for every menu. The keys, letters and mouse steps are then applied,
    // and the release on row 24 ends with Escape. The screen must be restored and the menu must
    // stay within 0 to 4.
    const Outcome out = Pull(menu, 99, steps);
    EXPECT_EQ(out.key, kEscapeKey);
    EXPECT_EQ(Cells(), before);
    EXPECT_GE(out.menu, 0);
    EXPECT_LE(out.menu, 4);
  }

  // The long entry is cut so that its frame fills the row; 21 of the 28 entries fit on screen.
  Outcome out = Pull(1, 0, {}, {[&] {
                       // The frame runs from column 1 to 80, and the 100 L's are cut to 76,
                       // filling columns 3 to 78.
                       EXPECT_EQ(machine.CharAt(2, 1), 218);
                       EXPECT_EQ(machine.CharAt(2, 80), 191);
                       EXPECT_EQ(machine.Text(3, 3, 76), std::string(76, 'L'));
                       Next({Escape()});
                     }});
  EXPECT_EQ(Cells(), before);
  // End gives entry 21, the last one that fits between row 3 and the bottom frame.
  out = Pull(4, 0, {Scan(kEnd), InputStep::Idle(kSettle), Enter()});
  EXPECT_EQ(out.item, 21);
  EXPECT_EQ(Cells(), before);

  // A negative menu number opens menu 0 on entry 1.
  out = Pull(-3, 7, {Enter()});
  EXPECT_EQ(out.menu, 0) << "a menu number outside the table opens the first menu";
  EXPECT_EQ(out.item, 1);
}

TEST_F(MenuBarTest, TablesWithoutCellsOrWithASmallFlagsTable) {
  // Highest indices of -1 leave no cells, so the bar is blank, Alt+F opens nothing and MenuPull
  // returns Escape at once.
  text = MenuText(-1, -1);
  flags = MenuFlags(-1, -1);
  FreshBar();
  EXPECT_EQ(machine.RowText(1), std::string(80, ' '));
  machine.Apply(InputStep::Flags(kAltFlag));
  EXPECT_EQ(PollKey(Extended(33)), -1);
  machine.Apply(InputStep::Flags(0));
  EXPECT_EQ(PollKey(""), -1);
  int16_t menu = 0;
  int16_t item = 0;
  KeyString pulled;
  bar->MenuPull(text, flags, menu, item, pulled);
  EXPECT_EQ(pulled, kEscapeKey);

  SetMenus(kMainMenus, 3);
  // A flags table with only cell (0, 0) reads 0 for every other cell: Files still answers Alt+F,
  // and N finds Quit's entry 2.
  flags = MenuFlags(0, 0);
  FreshBar();
  EXPECT_EQ(PollKey(Extended(33)), 1) << "missing flags read as 0";
  const Outcome out = Pull(2, 0, {Letter('N'), InputStep::Idle(kSettle), Enter()});
  EXPECT_EQ(out.item, 2);
}

}  // namespace
}  // namespace okapi::ui
