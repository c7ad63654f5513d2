// The program as users of the common terminals run it, with TERM naming each: the terminal's
// keypad-transmit mode switched on from its terminfo entry and off again at the end, the keys it
// then sends read right, mouse reports read as what happened (urxvt's bare motion is no drag, a
// press, drag and release in one read choose an entry), the wheel, and an exit that leaves
// nothing of the program's picture on a terminal without an alternate screen (GNU screen).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "tests/e2e/drive_folder.h"
#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

struct Family {
  const char* term;
  const char* keypad_on;  // the entry's smkx and rmkx; empty where it has none
  const char* keypad_off;
  friend void PrintTo(const Family& f, std::ostream* os) { *os << f.term; }
};

class KeypadTransmitTest : public testing::TestWithParam<Family> {};

// Keypad-transmit mode is on from the start to the end, then the alternate screen is cleared
// before it is left, and the terminal is as it was.
TEST_P(KeypadTransmitTest, IsOnWhileTheProgramRuns) {
  const Family& family = GetParam();
  PtyOptions options = OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes);
  options.term = family.term;
  PtyTerminal t(options);
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::string on = family.keypad_on;
  const std::string off = family.keypad_off;
  if (!on.empty()) {
    EXPECT_NE(t.RawOutput().find(on), std::string::npos) << "keypad-transmit mode not switched on";
  }
  // Down in application mode, as the terminal now sends it, then Enter on No closes the menu.
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  t.Send("\x1bOB");
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
  t.Send("\x1bOA");
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitExit(kStepTimeout).has_value());
  EXPECT_TRUE(TerminalRestored(t));
  const std::string& raw = t.RawOutput();
  const size_t leave = raw.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  if (!on.empty()) {
    const size_t last_off = raw.rfind(off);
    ASSERT_NE(last_off, std::string::npos) << "keypad-transmit mode left on";
    EXPECT_GT(last_off, raw.rfind(on));
  }
  // The alternate screen is left right after it was cleared and the cursor homed.
  EXPECT_EQ(raw.rfind("\x1b[2J\x1b[H"), leave - 7);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, KeypadTransmitTest,
    testing::Values(Family{"xterm-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
                    Family{"st-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
                    Family{"rxvt-unicode-256color", "\x1b=", "\x1b>"},
                    Family{"screen-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
                    Family{"tmux-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
                    Family{"linux", "", ""},
                    Family{"putty-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
                    Family{"kitty", "\x1b[?1h", "\x1b[?1l"},
                    Family{"mlterm-256color", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"}),
    [](const testing::TestParamInfo<Family>& info) {
      std::string name = info.param.term;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// Edits AUTOEXEC.BAT in a folder of its own with TERM naming `term`.
struct Editing {
  DriveFolder folder;
  PtyTerminal t;
  Editing(const std::string& text, const std::string& term)
      : t((folder.Put("autoexec.bat", text), InFolder(folder, {"TERM=" + term}))) {}
  testing::AssertionResult Open() {
    if (!WaitForStartScreen(t)) return testing::AssertionFailure() << "no start screen";
    t.SendAlt('f');
    if (auto shown = WaitForHighlight(t, kFilesMenu, 1); !shown) return shown;
    t.SendKey(Key::kEnter);
    if (!t.WaitForText(25, 1, " ESC - Quit", kStepTimeout)) {
      return testing::AssertionFailure() << "no editor:\n" << t.ScreenDump();
    }
    return testing::AssertionSuccess();
  }
  testing::AssertionResult SavedAs(const std::string& text) {
    t.SendAlt('s');
    if (Eventually([&] { return folder.Read("autoexec.bat") == text; })) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << testing::PrintToString(folder.Read("autoexec.bat"));
  }
};

// st with its keypad in application mode sends the Delete and Insert of its entry.
TEST(TerminalDialectsTest, StDeleteAndInsertEditAsOnAPc) {
  Editing e("ABCDEF\r\n", "st-256color");
  ASSERT_TRUE(e.Open());
  ASSERT_TRUE(e.t.WaitForText(2, 2, "ABCDEF", kStepTimeout)) << e.t.ScreenDump();
  e.t.Send("\x1b[3~");
  ASSERT_TRUE(e.t.WaitForText(2, 2, "BCDEF ", kStepTimeout)) << e.t.ScreenDump();
  e.t.Send("\x1b[3~");
  ASSERT_TRUE(e.t.WaitForText(2, 2, "CDEF ", kStepTimeout)) << e.t.ScreenDump();
  e.t.Send("\x1b[2~");  // Insert: overtype from here on
  e.t.SendText("Z");
  ASSERT_TRUE(e.t.WaitForText(2, 2, "ZDEF ", kStepTimeout)) << e.t.ScreenDump();
  EXPECT_TRUE(e.SavedAs("ZDEF\r\n"));
}

// urxvt reports motion with no button held with the code of the button pressed last: the text
// cursor stays where the click put it, and typed text lands there.
TEST(TerminalDialectsTest, UrxvtBareMotionAfterAClickMovesNoCursor) {
  Editing e("ABCDEF\r\nGHIJKL\r\n", "rxvt-unicode-256color");
  ASSERT_TRUE(e.Open());
  ASSERT_TRUE(e.t.WaitForText(4, 2, "GHIJKL", kStepTimeout)) << e.t.ScreenDump();
  e.t.Send("\x1b[<0;4;4M\x1b[<0;4;4m");  // a click on the I
  ASSERT_TRUE(e.t.WaitFor([](const PtyTerminal& p) { return p.CursorCol() == 4; }, kStepTimeout))
      << e.t.ScreenDump();
  e.t.Send("\x1b[<32;9;2M\x1b[<32;12;6M");
  e.t.Drain(std::chrono::milliseconds(200));
  e.t.SendText("X");
  ASSERT_TRUE(e.t.WaitForText(4, 2, "GHXIJKL", kStepTimeout)) << e.t.ScreenDump();
  EXPECT_TRUE(e.SavedAs("ABCDEF\r\nGHXIJKL\r\n"));
}

// A press on the Files title, a drag down to Edit CONFIG.SYS and the release there, all in one
// read, choose it as when they come slowly.
TEST(TerminalDialectsTest, APressDragAndReleaseInOneReadChooseTheEntry) {
  DriveFolder folder;
  folder.Put("config.sys", "FILES=30\r\n");
  PtyTerminal t(InFolder(folder));
  ASSERT_TRUE(WaitForStartScreen(t));
  t.Send("\x1b[<0;37;1M\x1b[<32;37;4M\x1b[<0;37;4m");
  EXPECT_TRUE(t.WaitForText(2, 2, "FILES=30", kStepTimeout)) << t.ScreenDump();
}

std::string WheelDown(int row, int col) {
  return "\x1b[<65;" + std::to_string(col) + ";" + std::to_string(row) + "M";
}

// Each notch of the wheel is three Up or Down keys: it moves a pull-down's highlight, the
// editor's cursor and the viewer's text.
TEST(TerminalDialectsTest, TheWheelMovesTheHighlightTheCursorAndTheView) {
  {
    PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes));
    ASSERT_TRUE(WaitForStartScreen(t));
    t.SendKey(Key::kEscape);
    ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
    t.Send(WheelDown(3, 63));  // 1, 2, 1, 2
    EXPECT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
  }
  {
    std::string text;
    for (char c = 'a'; c <= 'h'; ++c) text += std::string(1, c) + "\r\n";
    Editing e(text, "xterm-256color");
    ASSERT_TRUE(e.Open());
    ASSERT_TRUE(e.t.WaitForText(16, 2, "h", kStepTimeout)) << e.t.ScreenDump();
    e.t.Send(WheelDown(10, 40));  // from the first row to the fourth
    e.t.SendText("X");
    ASSERT_TRUE(e.t.WaitForText(5, 2, "X ", kStepTimeout)) << e.t.ScreenDump();
    EXPECT_TRUE(e.t.WaitForText(24, 2, "   4:  2", kStepTimeout)) << e.t.ScreenDump();
  }
  {
    DriveFolder folder;
    std::vector<std::string> environment;
    for (int i = 10; i < 70; ++i) environment.push_back("OKAPI_E2E_" + std::to_string(i) + "=x");
    PtyTerminal t(InFolder(folder, environment));
    ASSERT_TRUE(WaitForStartScreen(t));
    t.SendAlt('f');
    ASSERT_TRUE(WaitForHighlight(t, kFilesMenu, 1));
    for (int k = 1; k < 3; ++k) {
      t.SendKey(Key::kDown);
      ASSERT_TRUE(WaitForHighlight(t, kFilesMenu, k + 1));
    }
    t.SendKey(Key::kEnter);
    ASSERT_TRUE(t.WaitForText(25, 25, "Press Escape to quit", kStepTimeout)) << t.ScreenDump();
    ASSERT_TRUE(
        t.WaitFor([](const PtyTerminal& p) { return p.RowText(24).find('=') != std::string::npos; },
                  kStepTimeout))
        << t.ScreenDump();
    const std::string fifteen_down = t.RowText(17);
    for (int notch = 0; notch < 5; ++notch) t.Send(WheelDown(12, 40));
    EXPECT_TRUE(
        t.WaitFor([&](const PtyTerminal& p) { return p.RowText(2) == fifteen_down; }, kStepTimeout))
        << "expected at the top: " << fifteen_down << "\n"
        << t.ScreenDump();
  }
}

}  // namespace
}  // namespace okapi::e2e
