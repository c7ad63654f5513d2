/*
 * Tests the help box: the shape of its text, how it is drawn over the screen, paging, and how it
 * closes by key or click, alone and from inside the editor. ScreenWatcher takes a snapshot of all
 * 2000 cells each time the machine services interrupts, which is whenever input is looked for. It
 * only does this while `watching` is on, so `seen` holds the distinct screens shown during one
 * `ShowHelp` call. The fixture first paints a background of distinct cells and keeps it in
 * `before`, so the shadow and the restored screen can be checked cell by cell.
 */
#include "editor/help_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/block_marking.h"
#include "editor_fixture.h"
#include "platform/fake/fake_machine.h"

namespace okapi::editor {
namespace {

using platform::InputStep;

TEST(HelpText, HasThirtyFourLinesOfFiftySevenCharacters) {
  const auto& text = HelpText();
  for (const std::string& line : text) EXPECT_EQ(line.size(), 57u) << line;
  EXPECT_EQ(text[0],
            "\xc9" + std::string(23, '\xcd') + "\xb5 Help \xc6" + std::string(24, '\xcd') + "\xbb");
  EXPECT_EQ(text[1], "\xba Home/End        - Move cursor to start/end of line    \xba");
  EXPECT_EQ(text[9], "\xc8" + std::string(13, '\xcd') + "\xb5 Press Escape to exit help \xc6" +
                         std::string(13, '\xcd') + "\xbc");
  EXPECT_EQ(text[10], "\xba" + std::string(55, ' ') + "\xba");
  EXPECT_EQ(text[23], "\xba moved up or down, marking is in \"sentence\" mode.  To  \xba");
  for (int line : {9, 18, 26, 34}) EXPECT_EQ(text[static_cast<size_t>(line - 1)].back(), 18);
}

// Keeps every screen the help box showed, as the machine saw it whenever input was looked for.
class ScreenWatcher : public platform::FakeMachine {
 public:
  using Screen = std::vector<uint16_t>;
  Screen Cells() {
    Screen cells;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) cells.push_back(CharAt(row, col) | AttrAt(row, col) << 8);
    }
    return cells;
  }
  // The snapshot is taken before the base servicing runs. An unchanged screen is not stored again,
  // so many idle polls on one page add a single entry.
  void ServiceInterrupts() override {
    if (watching) {
      Screen now = Cells();
      if (seen.empty() || seen.back() != now) seen.push_back(std::move(now));
    }
    FakeMachine::ServiceInterrupts();
  }
  bool watching = false;
  std::vector<Screen> seen;
};

class HelpScreenTest : public testing::Test {
 protected:
  HelpScreenTest() {
    fake.idle_service_limit = 1000;
    int16_t present = 0;
    mouse.MouseReset(present);
    // Characters follow (row + col) mod 26 and attributes are row % 7 + 16, so any cell the box or
    // its shadow touches differs from `before`.
    for (int row = 1; row <= 25; ++row) {
      std::string text;
      for (int col = 1; col <= 80; ++col) text += static_cast<char>('a' + (row + col) % 26);
      screen.PrintAt(text, static_cast<int16_t>(row), 1, static_cast<int16_t>(row % 7 + 16));
    }
    before = fake.Cells();
  }
  // Watching stays off outside `ShowHelp`, so the fixture's own drawing never enters `seen`.
  void Show(std::vector<InputStep> script) {
    fake.Script(std::move(script));
    fake.watching = true;
    help.ShowHelp(params, grab);
    fake.watching = false;
  }
  static uint16_t At(const ScreenWatcher::Screen& s, int row, int col) {
    return s[static_cast<size_t>((row - 1) * 80 + col - 1)];
  }
  static std::string Text(const ScreenWatcher::Screen& s, int row, int col, int length) {
    std::string text;
    for (int k = 0; k < length; ++k) text += static_cast<char>(At(s, row, col + k) & 0xFF);
    return text;
  }
  // The page that starts with help line `first`, as rows 3 to 10 show it.
  static void ExpectPage(const ScreenWatcher::Screen& s, int first) {
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(Text(s, 3 + k, 22, 56),
                HelpText()[static_cast<size_t>(first - 1 + k)].substr(0, 56))
          << "page " << first << " row " << k;
    }
  }

  ScreenWatcher fake;
  probes::DisplayAdapter adapter{fake};
  ui::Mouse mouse{fake};
  ui::Screen screen{fake, adapter, mouse};
  ui::Console console{fake};
  HelpScreen help{fake, screen, mouse, console};
  EditParams params;
  MouseGrab grab;
  ScreenWatcher::Screen before;
};

TEST_F(HelpScreenTest, TheBoxHasItsShadowAndPageIndicatorAndEscapeRestoresTheScreen) {
  Show({InputStep::Idle(3), InputStep::Key(27, 1)});
  ASSERT_EQ(fake.seen.size(), 1u);
  const auto& box = fake.seen[0];
  // Help line L sits on row L+1 from column 22 with attribute 112. The last cell of row 10 is
  // skipped because it holds the indicator, which is checked on its own with attribute 240.
  for (int line = 1; line <= 10; ++line) {
    const int row = line + 1;
    const std::string& text = HelpText()[static_cast<size_t>(line - 1)];
    for (int k = 0; k < 57; ++k) {
      if (row == 10 && k == 56) continue;
      EXPECT_EQ(At(box, row, 22 + k), static_cast<uint8_t>(text[static_cast<size_t>(k)]) | 112 << 8)
          << row << "," << 22 + k;
    }
  }
  EXPECT_EQ(At(box, 10, 78), 18 | 240 << 8);
  // The shadow keeps the character underneath and sets attribute 8. It covers columns 79 and 80 on
  // rows 3 to 11 and row 12 from column 24; the two cells checked next lie just outside it.
  for (int row = 3; row <= 11; ++row) {
    for (int col : {79, 80}) EXPECT_EQ(At(box, row, col), (At(before, row, col) & 0xFF) | 8 << 8);
  }
  for (int col = 24; col <= 80; ++col) {
    EXPECT_EQ(At(box, 12, col), (At(before, 12, col) & 0xFF) | 8 << 8) << col;
  }
  EXPECT_EQ(At(box, 12, 23), At(before, 12, 23));
  EXPECT_EQ(At(box, 2, 79), At(before, 2, 79));
  EXPECT_EQ(fake.Cells(), before);
  EXPECT_EQ(fake.keyboard.Count(), 0);  // Escape was taken
}

TEST_F(HelpScreenTest, PagesTurnCyclicallyBothWays) {
  const uint8_t down = 80, pgdn = 81, up = 72, pgup = 73;
  Show({InputStep::Idle(2), InputStep::Key(0, down), InputStep::Idle(2), InputStep::Key(0, pgdn),
        InputStep::Idle(2), InputStep::Key(0, down), InputStep::Idle(2), InputStep::Key(0, down),
        InputStep::Idle(2), InputStep::Key(0, up), InputStep::Idle(2), InputStep::Key(0, pgup),
        InputStep::Idle(2), InputStep::Key(27, 1)});
  // The first screen counts as page 2. Down and PgDn move forward (2, 11, 19, 27), and one more
  // step wraps back to 2. Up and PgUp move back from 2 to 27, then 19. Escape shows no new screen.
  const std::vector<int> pages{2, 11, 19, 27, 2, 27, 19};
  ASSERT_EQ(fake.seen.size(), pages.size());
  for (size_t k = 0; k < pages.size(); ++k) ExpectPage(fake.seen[k], pages[k]);
  EXPECT_EQ(At(fake.seen[3], 10, 78), 18 | 240 << 8);  // the indicator stays
  EXPECT_EQ(fake.Cells(), before);
}

// The key closes the box but stays in the keyboard buffer.
TEST_F(HelpScreenTest, AnyOtherKeyClosesAndIsLeftForTheEditor) {
  Show({InputStep::Idle(2), InputStep::Text("q")});
  EXPECT_EQ(fake.keyboard.Count(), 1);
  EXPECT_EQ(fake.Cells(), before);
}

TEST_F(HelpScreenTest, AClickClosesAndIsCounted) {
  Show({InputStep::Idle(2), InputStep::Mouse(20, 70, 1)});
  // A click is counted in MouseClicks and sets `ignore_until_release`, so the held button is not
  // acted on afterwards.
  EXPECT_EQ(params.MouseClicks, 1);
  EXPECT_TRUE(grab.ignore_until_release);
  EXPECT_EQ(fake.Cells(), before);
}

using HelpInTheEditor = EditorScreenTest;

TEST_F(HelpInTheEditor, ALetterClosesTheHelpAndIsTyped) {
  Open({"text"});
  fake.Script({InputStep::Idle(3), InputStep::Text("z")});
  Press(Extended(59));
  EXPECT_EQ(key, "z");  // taken by the editor after the help
  Press(key);
  EXPECT_EQ(lines[1], "ztext");
  EXPECT_EQ(AreaRow(0), Expected(1));
}

// A press on the track normally pages down. Here it closes the help, and the grab flag keeps the
// editor from paging while the button stays down until release.
TEST_F(HelpInTheEditor, AClickClosesTheHelpWithoutReachingTheEditor) {
  int16_t present = 0;
  mouse.MouseReset(present);
  fake.ticks_per_service = 0;
  fake.SetTicks(1000);
  Open(std::vector<std::string>(40, "text"));
  // The press lands on the scroll bar's track and is held a while after the help closed.
  fake.Script({InputStep::Idle(3), InputStep::Mouse(8, 80, 1), InputStep::Idle(3),
               InputStep::Mouse(8, 80, 0)});
  Press(Extended(59));
  EXPECT_TRUE(key.empty());
  while (!fake.ScriptDone()) Press(key);
  Press(key);
  EXPECT_EQ(params.TopLine, 1);  // no page turned
  EXPECT_EQ(params.CurLine, 1);
}

}  // namespace
}  // namespace okapi::editor
