// The harness itself, checked against small shell programs before it is trusted with okapi.
#include "tests/e2e/pty_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace okapi::e2e {
namespace {

using namespace std::chrono_literals;

// A generous deadline for steps that should finish at once; WaitFor returns as soon as its
// predicate holds, so the full five seconds are spent only when a test is going to fail.
constexpr Millis kWait = 5s;

// Only argv is set, so the program gets the PtyOptions defaults: a 25x80 screen,
// TERM=xterm-256color, no query replies and all three streams on the terminal.
PtyOptions Shell(const std::string& script) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", script};
  return options;
}

// The expected table swaps bit 0 and bit 2 of the colour and keeps the bright bit: ANSI 1 (001,
// red) gives PC 4 (100), ANSI 3 (011, yellow) gives 6 (110, brown), and ANSI 11 gives 14.
TEST(PcColourOfAnsiTest, MapsAnsiOrderToPcOrder) {
  // ANSI: black red green yellow blue magenta cyan white; PC: black blue green cyan red magenta
  // brown light-grey.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int ansi = 0; ansi < 16; ++ansi) EXPECT_EQ(PcColourOfAnsi(ansi), expected[ansi]) << ansi;
}

// One SGR parameter string and the PC colours and flags the cell written under it must decode to;
// PrintTo makes gtest show a failing case by its name.
struct ColourCase {
  const char* name;
  const char* sgr;
  int fg;
  int bg;
  bool blink;
  bool reverse;
  friend void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }
};

class CellColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(CellColourTest, DecodesSgrToPcColours) {
  const ColourCase& c = GetParam();
  // The C++ literal holds a backslash and 033, so printf in the shell makes the ESC byte. After X
  // the attributes are reset and a '.' is written, and sleep keeps the program running while the
  // screen is read.
  PtyTerminal t(Shell(std::string("printf '\\033[") + c.sgr + "mX\\033[0m.'; sleep 5"));
  // Waiting for "X." rather than "X" means the reset has been decoded too, so column 2 must show
  // the defaults, foreground 7 on background 0.
  ASSERT_TRUE(t.WaitForText(1, 1, "X.", kWait)) << t.ScreenDump();
  Cell cell = t.CellAt(1, 1);
  EXPECT_EQ(cell.fg, c.fg);
  EXPECT_EQ(cell.bg, c.bg);
  EXPECT_EQ(cell.blink, c.blink);
  EXPECT_EQ(cell.reverse, c.reverse);
  EXPECT_EQ(t.Foreground(1, 2), 7);
  EXPECT_EQ(t.Background(1, 2), 0);
}

// BoldMeansBright turns dark yellow 6 into bright 14; Indexed256 maps indices 11 and 3 like the
// ANSI colours (14 and 6); Rgb 170,85,0 decodes to brown 6 and 0,0,170 to blue 1; Reverse reports
// the colours as written (36 gives 3, 45 gives 5) with the reverse flag set, not swapped.
INSTANTIATE_TEST_SUITE_P(
    Sgr, CellColourTest,
    testing::Values(ColourCase{"YellowOnBlue", "33;44", 6, 1, false, false},
                    ColourCase{"BrightYellowOnBlue", "93;44", 14, 1, false, false},
                    ColourCase{"BoldMeansBright", "1;33;44", 14, 1, false, false},
                    ColourCase{"BrightWhiteOnRed", "97;41", 15, 4, false, false},
                    ColourCase{"DarkGreyOnLightGrey", "90;47", 8, 7, false, false},
                    ColourCase{"BrightBackground", "30;106", 0, 11, false, false},
                    ColourCase{"Indexed256", "38;5;11;48;5;3", 14, 6, false, false},
                    ColourCase{"Rgb", "38;2;170;85;0;48;2;0;0;170", 6, 1, false, false},
                    ColourCase{"Blink", "5;37;40", 7, 0, true, false},
                    ColourCase{"Reverse", "7;36;45", 3, 5, false, true}),
    [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST(PtyTerminalTest, ReadsUnicodeTextAndCursor) {
  // The octal bytes are the UTF-8 forms of U+250C and U+2500, one cell each, so A lands in column
  // 7. Hiding the cursor comes last, so once the wait sees it hidden, everything before it has
  // been decoded.
  PtyTerminal t(
      Shell("printf '\\033[?1049h\\033[3;5H\\342\\224\\214\\342\\224\\200A\\033[7;9H\\033[?25l'; "
            "sleep 5"));
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& p) { return !p.CursorVisible(); }, kWait))
      << t.ScreenDump();
  EXPECT_EQ(t.CellChars(3, 5, 3), U"\u250C\u2500A");
  EXPECT_EQ(t.CellText(3, 5, 3), "\u250C\u2500A");
  // Column 4 was never written; an empty cell reads as one space.
  EXPECT_EQ(t.CellText(3, 4, 1), " ");
  EXPECT_EQ(t.CursorRow(), 7);
  EXPECT_EQ(t.CursorCol(), 9);
}

TEST(PtyTerminalTest, SendsInputAndReportsExitCode) {
  // IFS= and -r keep the typed line exactly as sent, and the Enter key ends the line the terminal
  // collects in canonical mode.
  PtyTerminal t(Shell("printf 'ready'; IFS= read -r line; printf '\\ngot:%s.' \"$line\"; exit 3"));
  ASSERT_TRUE(t.WaitForText(1, 1, "ready", kWait)) << t.ScreenDump();
  t.SendText("abc");
  t.SendKey(Key::kEnter);
  // WaitExit keeps reading while it waits, so "got:abc." is in RawOutput once the exit status is
  // returned.
  std::optional<ExitStatus> status = t.WaitExit(kWait);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 3);
  EXPECT_NE(t.RawOutput().find("got:abc."), std::string::npos) << t.RawOutput();
}

TEST(PtyTerminalTest, ReportsDeathBySignal) {
  // With exec the shell becomes sleep, so SIGTERM kills the process whose status is reported, and
  // the status shows a signal rather than an exit code.
  PtyTerminal t(Shell("printf 'ready'; exec sleep 30"));
  ASSERT_TRUE(t.WaitForText(1, 1, "ready", kWait));
  t.Signal(SIGTERM);
  std::optional<ExitStatus> status = t.WaitExit(kWait);
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, SIGTERM);
}

TEST(PtyTerminalTest, WaitEndsEarlyWhenTheProgramHasEnded) {
  // The program ends at once; WaitForText is given 60 s but must return false far sooner, since
  // nothing more can arrive, and what was written stays readable.
  PtyTerminal t(Shell("printf 'bye'"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(t.WaitForText(1, 1, "never", 60s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_EQ(t.CellText(1, 1, 3), "bye");
}

TEST(PtyTerminalTest, WaitTimesOutOnASilentProgram) {
  // sleep stays alive and writes nothing, so only the deadline ends the wait, after at least 300
  // ms.
  PtyTerminal t(Shell("exec sleep 30"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(t.WaitForText(1, 1, "never", 300ms));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 30s);
}

TEST(PtyTerminalTest, KeepsTheSlaveTermiosAfterTheProgramEnded) {
  // InitialTermios is captured before the program starts, with canonical mode and echo on; stty
  // turns both off on the slave, and SlaveTermios still reads that after the exit.
  PtyTerminal t(Shell("stty raw -echo; exit 0"));
  ASSERT_TRUE(t.WaitExit(kWait).has_value());
  EXPECT_NE(t.InitialTermios().c_lflag & ICANON, 0u);
  EXPECT_NE(t.InitialTermios().c_lflag & ECHO, 0u);
  EXPECT_EQ(t.SlaveTermios().c_lflag & (ICANON | ECHO), 0u);
}

TEST(PtyTerminalTest, ResizeSignalsTheProgram) {
  // The trap prints the new size as "rows cols" on row 2; the loop of short sleeps lets the shell
  // run the trap soon after SIGWINCH arrives.
  PtyTerminal t(
      Shell("trap 'stty size; exit 0' WINCH; printf 'ready\\n'; "
            "while :; do sleep 0.05; done"));
  ASSERT_TRUE(t.WaitForText(1, 1, "ready", kWait));
  // Resize also resizes the emulator, which is why Rows and Cols then report 30 and 100.
  t.Resize(30, 100);
  ASSERT_TRUE(t.WaitForText(2, 1, "30 100", kWait)) << t.ScreenDump();
  EXPECT_EQ(t.Rows(), 30);
  EXPECT_EQ(t.Cols(), 100);
}

TEST(PtyTerminalTest, StandardStreamsCanBeRedirected) {
  PtyOptions options = Shell(
      "[ -t 0 ] && echo in-tty >&2 || echo in-null >&2; [ -t 1 ] && echo out-tty >&2; exit 0");
  options.stdin_to = Stream::kDevNull;
  options.stderr_to = Stream::kPipe;
  PtyTerminal t(options);
  ASSERT_TRUE(t.WaitExit(kWait).has_value());
  EXPECT_EQ(t.ErrorOutput(), "in-null\nout-tty\n");
  EXPECT_EQ(t.RawOutput(), "");
}

TEST(PtyTerminalTest, TermIsSetForTheProgram) {
  PtyOptions options = Shell("printf '%s.' \"$TERM\"; sleep 5");
  options.term = "vt100";
  PtyTerminal t(options);
  EXPECT_TRUE(t.WaitForText(1, 1, "vt100.", kWait)) << t.ScreenDump();
}

// The program writes $QUERY, then reads bytes in raw mode until half a second passes without
// one and shows them with ESC as 'E' and CR as 'R'. $FIRST says how long it waits for the first
// byte: for ever ("min 1 time 0") or half a second ("min 0 time 5").
constexpr const char* kShowInput =
    "stty raw -echo $FIRST; printf \"$QUERY\"; printf 'ready'; "
    "out=$(dd bs=1 count=1 2>/dev/null); stty min 0 time 5; "
    "while c=$(dd bs=1 count=1 2>/dev/null); [ -n \"$c\" ]; do out=\"$out$c\"; done; "
    "stty sane; printf '\\r\\ngot:%s.' \"$out\" | tr '\\033\\r' ER; sleep 5";

// got is the row-2 text the program shows, with ESC as E and CR as R.
struct RepliesCase {
  const char* name;
  TerminalReplies replies;
  const char* got;
  friend void PrintTo(const RepliesCase& c, std::ostream* os) { *os << c.name; }
};

class RepliesTest : public testing::TestWithParam<RepliesCase> {};

TEST_P(RepliesTest, AnswersTheQueriesOfItsMode) {
  // Half a second of wait for the first byte lets the program finish when the harness answers
  // nothing; it sends the kitty query before DA1, so the replies come back in that order.
  PtyOptions options =
      Shell(std::string("FIRST='min 0 time 5'; QUERY='\\033[?u\\033[c'; ") + kShowInput);
  options.replies = GetParam().replies;
  PtyTerminal t(options);
  ASSERT_TRUE(t.WaitForText(2, 1, GetParam().got, kWait)) << t.ScreenDump();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RepliesTest,
    testing::Values(RepliesCase{"None", TerminalReplies::kNone, "got:."},
                    RepliesCase{"DeviceAttributes", TerminalReplies::kDeviceAttributes,
                                "got:E[?62c."},
                    RepliesCase{"Kitty", TerminalReplies::kKittyKeyboard, "got:E[?0uE[?62c."}),
    [](const testing::TestParamInfo<RepliesCase>& info) { return info.param.name; });

struct InputCase {
  const char* name;
  // For example \033[>1u pushes kitty flags 1; the text goes inside single quotes in the script,
  // so printf makes the ESC.
  const char* query;  // what the program writes first (kitty flags pushed)
  std::function<void(PtyTerminal&)> send;
  const char* got;
  friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
};

class InputEncodingTest : public testing::TestWithParam<InputCase> {};

TEST_P(InputEncodingTest, SendsTheBytesATerminalSends) {
  const InputCase& c = GetParam();
  PtyOptions options =
      Shell(std::string("FIRST='min 1 time 0'; QUERY='") + c.query + "'; " + kShowInput);
  options.replies = TerminalReplies::kKittyKeyboard;
  PtyTerminal t(options);
  ASSERT_TRUE(t.WaitForText(1, 1, "ready", kWait)) << t.ScreenDump();
  c.send(t);
  ASSERT_TRUE(t.WaitForText(2, 1, std::string("got:") + c.got + ".", kWait)) << t.ScreenDump();
}

// Flags 1 give Escape as CSI 27 u and Alt+f as 102;3 (1 plus Alt's 2) while Enter stays CR. Flags
// 11 report each key twice, the release marked :3, shifted D as base key 100 with modifier 2, and
// Alt+f wrapped in press and release of key 57443. After CSI < u pops the flags, Escape is a bare
// ESC again.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputEncodingTest,
    testing::Values(InputCase{"Escape", "", [](PtyTerminal& t) { t.SendKey(Key::kEscape); }, "E"},
                    InputCase{"Enter", "", [](PtyTerminal& t) { t.SendKey(Key::kEnter); }, "R"},
                    InputCase{"Arrows", "",
                              [](PtyTerminal& t) {
                                t.SendKey(Key::kUp);
                                t.SendKey(Key::kLeft);
                              },
                              "E[AE[D"},
                    InputCase{"F10", "", [](PtyTerminal& t) { t.SendKey(Key::kF10); }, "E[21~"},
                    InputCase{"AltLetter", "", [](PtyTerminal& t) { t.SendAlt('f'); }, "Ef"},
                    InputCase{"KittyEscape", "\\033[>1u",
                              [](PtyTerminal& t) { t.SendKey(Key::kEscape); }, "E[27u"},
                    InputCase{"KittyEnterStaysLegacy", "\\033[>1u",
                              [](PtyTerminal& t) { t.SendKey(Key::kEnter); }, "R"},
                    InputCase{"KittyAltLetter", "\\033[>1u", [](PtyTerminal& t) { t.SendAlt('f'); },
                              "E[102;3u"},
                    InputCase{"KittyAllKeysEnter", "\\033[>11u",
                              [](PtyTerminal& t) { t.SendKey(Key::kEnter); }, "E[13uE[13;1:3u"},
                    InputCase{"KittyAllKeysUp", "\\033[>11u",
                              [](PtyTerminal& t) { t.SendKey(Key::kUp); }, "E[AE[1;1:3A"},
                    InputCase{"KittyAllKeysShiftedLetter", "\\033[>11u",
                              [](PtyTerminal& t) { t.SendText("D"); }, "E[100;2uE[100;2:3u"},
                    InputCase{"KittyAllKeysAltLetter", "\\033[>11u",
                              [](PtyTerminal& t) { t.SendAlt('f'); },
                              "E[57443;3uE[102;3uE[102;3:3uE[57443;1:3u"},
                    InputCase{"KittyPoppedIsLegacy", "\\033[>1u\\033[<u",
                              [](PtyTerminal& t) { t.SendKey(Key::kEscape); }, "E"},
                    InputCase{"MousePressRelease", "",
                              [](PtyTerminal& t) {
                                // SGR mouse reports put the column before the row, so row 3,
                                // column 62 is sent as 0;62;3, with M for the press and m for the
                                // release.
                                t.MousePress(3, 62);
                                t.MouseRelease(3, 62);
                              },
                              "E[<0;62;3ME[<0;62;3m"},
                    InputCase{"MouseDragAndRight", "",
                              [](PtyTerminal& t) {
                                // A left drag adds 32 to button 0, giving 32; the right press is
                                // 2; a move with no button held is 32 plus 3, giving 35.
                                t.MouseDrag(5, 40);
                                t.MousePress(1, 1, MouseButton::kRight);
                                t.MouseMove(2, 2);
                              },
                              "E[<32;40;5ME[<2;1;1ME[<35;2;2M"}),
    [](const testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST(PrivateModeTest, GivesTheLastStateOfAMode) {
  // 1000 is set and later reset, so its last state is false; 1006 and 1049 stay set, and 25 never
  // appears, so it gives nothing.
  const std::string raw = "\x1b[?1000;1006h\x1b[?1049h\x1b[?1000l";
  EXPECT_EQ(PrivateMode(raw, 1000), std::optional<bool>(false));
  EXPECT_EQ(PrivateMode(raw, 1006), std::optional<bool>(true));
  EXPECT_EQ(PrivateMode(raw, 1049), std::optional<bool>(true));
  EXPECT_EQ(PrivateMode(raw, 25), std::nullopt);
}

struct RestoreCase {
  const char* name;
  const char* raw;
  // The expected messages, with the private modes in rising number order and the kitty line last.
  std::vector<std::string> left;
  friend void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }
};

class UnrestoredTerminalStateTest : public testing::TestWithParam<RestoreCase> {};

TEST_P(UnrestoredTerminalStateTest, FindsWhatWasLeftChanged) {
  EXPECT_EQ(UnrestoredTerminalState(GetParam().raw), GetParam().left);
}

// A later set after a restore counts, as SetAgainAfterRestore shows; ?7 is reported when left
// reset; CSI < 2 u pops two entries, so pushing 1 and 3 and then popping two leaves nothing; a
// sequence cut off before its final byte changes no state.
INSTANTIATE_TEST_SUITE_P(
    Sequences, UnrestoredTerminalStateTest,
    testing::Values(
        RestoreCase{"Nothing", "plain text\x1b[0m", {}},
        RestoreCase{"AllLeftOn",
                    "\x1b[?1049h\x1b[?1000;1006h\x1b[?25l\x1b[>1u",
                    {"private mode ?25 reset", "private mode ?1000 set", "private mode ?1006 set",
                     "private mode ?1049 set", "1 kitty keyboard flags pushed, not popped"}},
        RestoreCase{"AllRestored",
                    "\x1b[?1049h\x1b[?1000;1006h\x1b[?25l\x1b[>1uX\x1b[<u\x1b[?1000l\x1b[?1006l"
                    "\x1b[?25h\x1b[?1049l",
                    {}},
        RestoreCase{"SetAgainAfterRestore",
                    "\x1b[?1049h\x1b[?1049l\x1b[?1049h",
                    {"private mode ?1049 set"}},
        RestoreCase{"AutowrapOff", "\x1b[?7l", {"private mode ?7 reset"}},
        RestoreCase{"PopSeveral", "\x1b[>1u\x1b[>3u\x1b[<2u", {}},
        RestoreCase{"CutOffSequenceIgnored", "\x1b[?1049", {}}),
    [](const testing::TestParamInfo<RestoreCase>& info) { return info.param.name; });

}  // namespace
}  // namespace okapi::e2e
