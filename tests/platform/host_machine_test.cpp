#include "platform/host/host_machine.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <map>
#include <thread>

#include "platform/bios_data_area.h"
#include "pty_pair.h"
#include "tests/support/case_table.h"
#include "tests/support/vterm_screen.h"

namespace okapi::platform::host {
namespace {

using test_support::EachCase;
using test_support::VtermScreen;
using testing::PtyPair;
using testing::Replies;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kBdaSeg = bda::kSegment;

EnvironmentLookup Environment(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> const char* {
    auto it = variables.find(name);
    return it == variables.end() ? nullptr : it->second.c_str();
  };
}

const EnvironmentLookup kXterm = Environment({{"TERM", "xterm-256color"}});

// Runs `step` until it returns true, a millisecond apart, for at most ten seconds: the deadline
// only ends a test that would otherwise hang, so it is far beyond what a loaded machine needs.
template <typename Step>
bool Within(Step step) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    if (step()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

time_t RealtimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

bool AltDown(Machine& machine) {
  return (machine.memory.Peek(kBdaSeg, bda::kKeyboardFlags) & bda::kAlt) != 0;
}

void PokeText(Machine& machine, uint16_t segment, int row, int column, std::string_view text,
              uint8_t attribute) {
  for (char c : text) {
    const uint16_t offset = static_cast<uint16_t>(2 * (row * 80 + column++));
    machine.memory.Poke(segment, offset, static_cast<uint8_t>(c));
    machine.memory.Poke(segment, static_cast<uint16_t>(offset + 1), attribute);
  }
}

termios Settings(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return mode;
}

void ExpectSameSettings(const termios& a, const termios& b) {
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_oflag, b.c_oflag);
  EXPECT_EQ(a.c_lflag, b.c_lflag);
  EXPECT_EQ(a.c_cflag, b.c_cflag);
  EXPECT_EQ(a.c_cc[VMIN], b.c_cc[VMIN]);
  EXPECT_EQ(a.c_cc[VTIME], b.c_cc[VTIME]);
}

TEST(HostMachineTest, TakesOverTheTerminal) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  for (std::string_view mode : {"\x1b[?1049h", "\x1b[?1000h", "\x1b[?1002h", "\x1b[?1003h",
                                "\x1b[?1006h", "\x1b[?u\x1b[c"}) {
    EXPECT_NE(pty.WaitForOutput(mode), std::string::npos) << mode.substr(1);
  }
  // Every key is a key: no signals, no flow control, no CR translation, no echo.
  const termios raw = Settings(pty.slave());
  EXPECT_FALSE(raw.c_lflag & (ISIG | ICANON | ECHO | IEXTEN));
  EXPECT_FALSE(raw.c_iflag & (IXON | ICRNL));
  EXPECT_FALSE(raw.c_oflag & OPOST);
  EXPECT_FALSE(machine.kitty_keyboard());
  EXPECT_EQ(pty.Output().find("\x1b[>11u"), std::string::npos);
}

TEST(HostMachineTest, PutsTheTerminalBackWhenDestroyed) {
  PtyPair pty(Replies::kKitty);
  const termios before = Settings(pty.slave());
  size_t start = 0;
  {
    HostMachine machine(pty.slave(), pty.slave(), kXterm);
    EXPECT_TRUE(Within([&] {
      machine.ServiceInterrupts();
      return machine.kitty_keyboard();
    }));
    start = pty.WaitForOutput("\x1b[>11u");
    ASSERT_NE(start, std::string::npos);
  }
  const size_t leave = pty.WaitForOutput("\x1b[?1049l", start);
  ASSERT_NE(leave, std::string::npos);
  ASSERT_NE(pty.WaitForOutput("\x1b[?25h", leave), std::string::npos);
  const std::string restore = pty.Output().substr(start);
  for (std::string_view part : {"\x1b[<u", "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1003l",
                                "\x1b[?1006l", "\x1b[0 q", "\x1b[0m", "\x1b[?25h"}) {
    EXPECT_NE(restore.find(part), std::string::npos) << part.substr(1);
  }
  ExpectSameSettings(Settings(pty.slave()), before);
}

TEST(HostMachineTest, AKittyAnswerAfterTheFirstFrameStillCounts) {
  PtyPair pty(Replies::kNone);
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  EXPECT_FALSE(machine.kitty_keyboard());
  pty.Send("\x1b[?0u\x1b[?62c");
  EXPECT_TRUE(Within([&] {
    machine.ServiceInterrupts();
    return machine.kitty_keyboard();
  }));
  EXPECT_NE(pty.WaitForOutput("\x1b[>11u"), std::string::npos);
}

TEST(HostMachineTest, AKittyAnswerAfterDeviceAttributesIsIgnored) {
  PtyPair pty(Replies::kDeviceAttributes);
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  // The pair answers as soon as it sees the queries, so the kitty answer comes after its answer.
  ASSERT_NE(pty.WaitForOutput("\x1b[?u\x1b[c"), std::string::npos);
  pty.Send("\x1b[?0u");
  pty.Send("x");
  EXPECT_TRUE(Within([&] { return machine.keyboard.Check().has_value(); }));
  EXPECT_FALSE(machine.kitty_keyboard());
}

// The adapter, the mouse driver and the screen follow what the environment says of the terminal.
TEST(HostMachineTest, EnvironmentChoosesAdapterAndMouse) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool colour;
    bool mouse;
  } cases[] = {
      {{{"TERM", "xterm-256color"}}, true, true},
      {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, false, true},
      {{{"TERM", "dumb"}}, false, false},
      {{}, true, false},
  };
  for (const Case& c : EachCase(cases, &Case::environment)) {
    PtyPair pty;
    HostMachine machine(pty.slave(), pty.slave(), Environment(c.environment));
    EXPECT_EQ(machine.memory.Peek(kBdaSeg, bda::kCrtcPort), c.colour ? 0xD4 : 0xB4);
    EXPECT_EQ(machine.video.GetDisplayCombination().bl, c.colour ? 8 : 7);
    EXPECT_EQ(machine.video.GetEgaInfo().bh, c.colour ? 0 : 1);
    EXPECT_EQ(machine.video.GetEgaInfo().bl, 3);  // 256 KB
    EXPECT_EQ(machine.GetVector(0x33) != FarPtr{}, c.mouse);

    const uint16_t segment = c.colour ? 0xB800 : 0xB000;
    PokeText(machine, segment, 3, 5, "Shown", 0x1E);
    machine.Present();
    ASSERT_NE(pty.WaitForOutput("Shown"), std::string::npos);
    VtermScreen term;
    term.Feed(pty.Output());
    EXPECT_EQ(term.Char(3, 5), U'S');
    EXPECT_EQ(term.Fg(3, 5), c.colour ? 11 : -1);
    EXPECT_EQ(term.Bg(3, 5), c.colour ? 4 : -1);
    EXPECT_EQ(pty.Output().find("\x1b[?1000h") != std::string::npos, c.mouse);
  }
}

TEST(HostMachineTest, AnswersAsAPcOfItsTime) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  EXPECT_EQ(machine.GetVersion().al_major, 5);
  EXPECT_EQ(machine.GetVersion().ah_minor, 0);
  const uint8_t first = machine.In(0x3DA);
  EXPECT_EQ(machine.In(0x3DA) ^ first, 0x01);  // the retrace bit moves
  const uint8_t mono_status = machine.In(0x3BA);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(machine.In(0x3BA), mono_status);  // no Hercules card
  EXPECT_EQ(machine.In(0x378), 0xFF);
  EXPECT_EQ(machine.RaiseCriticalError({}), kFail);
  EXPECT_EQ(machine.memory.Peek(kBdaSeg, bda::kMemorySize), 640 & 0xFF);
}

TEST(HostMachineTest, TheSpeakerRingsTheTerminalBellEachTimeItIsSwitchedOn) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  const size_t start = pty.WaitForOutput("\x1b[?2004h");
  for (const uint8_t gate : {0x03, 0x03, 0x00, 0x01, 0x03}) machine.Out(0x61, gate);
  EXPECT_EQ(machine.In(0x61), 0x03);
  machine.Out(0x61, 0x00);
  pty.WaitForOutput("\a\a", start);
  const std::string after = pty.Output().substr(start);
  EXPECT_EQ(std::count(after.begin(), after.end(), '\a'), 2);
}

TEST(HostMachineTest, ClockFollowsTheHostsLocalTime) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  // The machine is read between two readings of the host's clock, taken again when midnight
  // passes meanwhile; its answers lie between them however long the reading took. Both come from
  // the clock the machine reads (time() lags it by up to a scheduler tick after a second begins).
  tm before{};
  tm after{};
  DosDate date{};
  DosTime time{};
  uint32_t ticks = 0;
  do {
    const time_t first = RealtimeSeconds();
    localtime_r(&first, &before);
    machine.ServiceInterrupts();
    date = machine.GetDate();
    time = machine.GetTime();
    ticks = machine.memory.PeekDword(kBdaSeg, bda::kTicks);
    const time_t last = RealtimeSeconds();
    localtime_r(&last, &after);
  } while (before.tm_yday != after.tm_yday);
  EXPECT_EQ(date.cx_year, before.tm_year + 1900);
  EXPECT_EQ(date.dh_month, before.tm_mon + 1);
  EXPECT_EQ(date.dl_day, before.tm_mday);
  const int seconds = time.ch_hour * 3600 + time.cl_minute * 60 + time.dh_second;
  const int earliest = before.tm_hour * 3600 + before.tm_min * 60 + before.tm_sec;
  const int latest = after.tm_hour * 3600 + after.tm_min * 60 + after.tm_sec;
  EXPECT_GE(seconds, earliest);
  EXPECT_LE(seconds, latest);
  EXPECT_GE(ticks, static_cast<uint32_t>(earliest * 1573040.0 / 86400));
  EXPECT_LE(ticks, static_cast<uint32_t>((latest + 1) * 1573040.0 / 86400));
  // The low byte moves on as a PC's does, about 18 times a second.
  const uint8_t start = machine.memory.Peek(kBdaSeg, bda::kTicks);
  int changes = 0;
  uint8_t last = start;
  EXPECT_TRUE(Within([&] {
    const uint8_t tick = machine.memory.Peek(kBdaSeg, bda::kTicks);
    if (tick != last) ++changes;
    last = tick;
    return changes == 3;
  }));
  // A slow poll on a loaded machine may see two ticks pass at once, never none.
  EXPECT_GE(static_cast<uint8_t>(last - start), 3);
}

// The BIOS pairs for what terminals send, as a PC keyboard gives them.
TEST(HostMachineTest, KeysArriveInTheBiosBufferAsPcKeys) {
  struct Case {
    std::string bytes;
    KeyPair key;
  } cases[] = {
      {"a", {'a', 0x1E}},     {"Q", {'Q', 0x10}},     {"\r", {0x0D, 0x1C}},
      {"\x03", {0x03, 0x2E}}, {"\x13", {0x13, 0x1F}}, {"\x1a", {0x1A, 0x2C}},
      {"\x1bOP", {0, 0x3B}},  {"\x1b", {0x1B, 0x01}}, {"\x1b[B", {0, 0x50}},
      {"\x1bs", {0, 0x1F}},   {"\x7f", {0x08, 0x0E}},
  };
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  for (const Case& c : EachCase(cases, &Case::bytes)) {
    pty.Send(c.bytes);
    std::optional<KeyPair> key;
    EXPECT_TRUE(Within([&] { return (key = machine.keyboard.Take()).has_value(); }));
    if (!key) continue;
    EXPECT_EQ(key->ascii, c.key.ascii);
    EXPECT_EQ(key->scan, c.key.scan);
  }
}

// A long paste lands in the BIOS buffer whole and in order, each key marked pasted, however
// slowly the program takes it; a key typed after it is not marked.
TEST(HostMachineTest, APasteArrivesInFullWithEveryKeyMarkedPasted) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  std::string text;
  for (int i = 0; text.size() < 20000; ++i) text += i % 40 == 39 ? '\r' : char('a' + i % 26);
  std::thread terminal([&] { pty.Send("\x1b[200~" + text + "\x1b[201~z"); });
  std::string taken;
  bool all_pasted = true;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (taken.size() < text.size() + 1 && Clock::now() < deadline) {
    if (const std::optional<KeyPair> key = machine.keyboard.Take()) {
      taken += static_cast<char>(key->ascii);
      if (taken.size() <= text.size())
        all_pasted = all_pasted && machine.keyboard.LastTakenPasted();
    }
  }
  terminal.join();
  ASSERT_EQ(taken.size(), text.size() + 1);
  EXPECT_EQ(taken, text + "z");
  EXPECT_TRUE(all_pasted);
  EXPECT_FALSE(machine.keyboard.LastTakenPasted());
}

// While enough keys wait for the program the machine leaves the rest in the terminal.
TEST(HostMachineTest, AFullQueueLeavesInputInTheTerminal) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  const std::string burst(3 * InputPacer::kMaxQueuedKeys, 'k');
  std::thread terminal([&] { pty.Send(burst); });
  int waiting = 0;
  EXPECT_TRUE(Within([&] {
    machine.ServiceInterrupts();
    ioctl(pty.slave(), FIONREAD, &waiting);
    return waiting > 0 && machine.keyboard.Count() > 0;
  }));
  for (int i = 0; i < 2 * HostMachine::kIdleServicesBeforeWait; ++i) machine.ServiceInterrupts();
  ioctl(pty.slave(), FIONREAD, &waiting);
  EXPECT_GT(waiting, 0) << "the machine read on with the queue full";
  size_t taken = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (taken < burst.size() && Clock::now() < deadline) {
    if (machine.keyboard.Take()) ++taken;
  }
  terminal.join();
  EXPECT_EQ(taken, burst.size());
}

// The answers to the start-up queries are taken only while they are awaited: one split right
// after its ESC is still an answer, and one that comes long after the start switches nothing on
// and types nothing.
TEST(HostMachineTest, QueryAnswersOnlyWhileAwaited) {
  {
    PtyPair pty(Replies::kNone);
    const auto start = Clock::now();
    HostMachine machine(pty.slave(), pty.slave(), kXterm);
    pty.Send("\x1b");
    const auto escape_sent = Clock::now();
    for (int i = 0; i < 40; ++i) {
      machine.ServiceInterrupts();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pty.Send("[?62c");
    // The case needs the rest within the quarter second a split sequence waits, and within the
    // start's answer window; a machine too loaded to keep to that cannot play it.
    if (Clock::now() - escape_sent > std::chrono::milliseconds(200) ||
        Clock::now() - start > std::chrono::milliseconds(HostMachine::kAnswerWaitMs - 50)) {
      GTEST_SKIP() << "the machine was too loaded to send the answer's rest in time";
    }
    pty.Send("x");
    std::optional<KeyPair> key;
    EXPECT_TRUE(Within([&] { return (key = machine.keyboard.Take()).has_value(); }));
    EXPECT_EQ(key, (KeyPair{'x', 0x2D}));
  }
  PtyPair pty(Replies::kNone);
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  std::this_thread::sleep_for(std::chrono::milliseconds(HostMachine::kAnswerWaitMs + 50));
  pty.Send("\x1b[?0u\x1b[?62cx");
  std::optional<KeyPair> key;
  EXPECT_TRUE(Within([&] { return (key = machine.keyboard.Take()).has_value(); }));
  EXPECT_EQ(key, (KeyPair{'x', 0x2D}));
  EXPECT_FALSE(machine.kitty_keyboard());
}

// After a stop the terminal may have been left in any state: on SIGCONT the machine sets its
// modes again and repaints the whole screen.
TEST(HostMachineTest, ContinuingTakesTheTerminalBackAndRepaints) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  PokeText(machine, 0xB800, 3, 10, "Shown again", 0x1E);
  machine.ServiceInterrupts();
  ASSERT_NE(pty.WaitForOutput("Shown again"), std::string::npos);
  const termios raw = Settings(pty.slave());
  termios cooked = raw;
  cooked.c_lflag |= ICANON | ECHO;
  tcsetattr(pty.slave(), TCSANOW, &cooked);
  const size_t mark = pty.Output().size();
  raise(SIGCONT);
  machine.ServiceInterrupts();
  EXPECT_NE(pty.WaitForOutput("\x1b[?1049h", mark), std::string::npos);
  EXPECT_NE(pty.WaitForOutput("\x1b[?2004h", mark), std::string::npos);
  EXPECT_NE(pty.WaitForOutput("Shown again", mark), std::string::npos);
  ExpectSameSettings(Settings(pty.slave()), raw);
}

// Alt comes with the key: it shows before the key is read, stays while the program handles the
// key and on its next poll, and is released after that.
TEST(HostMachineTest, AltIsHeldUntilTheKeyWasReadAndPolledOnce) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  pty.Send("\x1bz");
  std::vector<std::pair<bool, bool>> passes;  // (key read, Alt down) after each poll
  bool alt_before_key = false;
  ASSERT_TRUE(Within([&] {
    const bool key = machine.keyboard.Take().has_value();
    const bool alt = AltDown(machine);
    if (!key && passes.empty()) {
      alt_before_key = alt_before_key || alt;
      return false;
    }
    passes.emplace_back(key, alt);
    return passes.size() == 4;
  }));
  EXPECT_TRUE(alt_before_key);
  const std::vector<std::pair<bool, bool>> expected = {
      {true, true}, {false, true}, {false, false}, {false, false}};
  EXPECT_EQ(passes, expected);
}

TEST(HostMachineTest, F10IsAltForExactlyOneReadOfTheFlags) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  pty.Send("\x1b[21~");
  ASSERT_TRUE(Within([&] { return AltDown(machine); }));
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(AltDown(machine));
  EXPECT_EQ(machine.keyboard.Count(), 0);
}

TEST(HostMachineTest, NumLockIsOnAtStart) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  EXPECT_NE(machine.keyboard.Flags() & bda::kNumLock, 0);
}

TEST(HostMachineTest, MouseReportsMoveThePointerAndPressButtons) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  pty.Send("\x1b[<0;10;5M\x1b[<0;10;5m");  // a click at row 5, column 10, in one read
  MouseStatusRegs state{};
  ASSERT_TRUE(Within([&] { return (state = machine.mouse.State()).bx_buttons == 1; }));
  EXPECT_EQ(state.cx_x, 72);
  EXPECT_EQ(state.dx_y, 32);
  // The release comes on the program's next pass (here: the next mouse call but one).
  EXPECT_EQ(machine.mouse.State().bx_buttons, 1);
  EXPECT_EQ(machine.mouse.State().bx_buttons, 0);
  EXPECT_EQ(machine.mouse.Presses(0).bx_count, 1);
  // Motion reported with the right button's code but no press seen moves the pointer only.
  pty.Send("\x1b[<34;20;8M");
  ASSERT_TRUE(Within([&] { return (state = machine.mouse.State()).cx_x == 19 * 8; }));
  EXPECT_EQ(state.dx_y, 7 * 8);
  EXPECT_EQ(state.bx_buttons, 0);
  pty.Send("\x1b[<2;20;8M\x1b[<34;21;8M");  // a press of the right button, then a drag
  ASSERT_TRUE(Within([&] { return (state = machine.mouse.State()).cx_x == 20 * 8; }));
  EXPECT_EQ(state.bx_buttons, 2);
  pty.Send("\x1b[<35;30;10M");  // the right button released on the way, then plain motion
  ASSERT_TRUE(Within([&] { return (state = machine.mouse.State()).cx_x == 29 * 8; }));
  EXPECT_EQ(state.dx_y, 9 * 8);
  EXPECT_EQ(state.bx_buttons, 0);
}

TEST(HostMachineTest, ShowsTheScreenWithCursorAndPointerAndNothingMoreWhenUnchanged) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  PokeText(machine, 0xB800, 0, 0, "Equipment", 0x1E);
  PokeText(machine, 0xB800, 12, 40, "P", 0x1E);
  machine.video.SetCursorPosition(0, 10, 20);
  machine.video.SetCursorShape(0, 7);
  machine.mouse.Show();                            // at the centre after reset: row 12, column 40
  machine.mouse.SetTextCursor(0, 0x00FF, 0x7000);  // keep the character, grey background
  machine.ServiceInterrupts();
  ASSERT_NE(pty.WaitForOutput("Equipment"), std::string::npos);
  for (int i = 0; i < 10; ++i) machine.ServiceInterrupts();
  // The frame may reach the terminal in pieces: wait until its cursor has arrived.
  std::string shown;
  EXPECT_TRUE(Within([&] {
    shown = pty.Output();
    VtermScreen so_far;
    so_far.Feed(shown);
    return so_far.cursor_visible() && so_far.CursorRow() == 10 && so_far.CursorColumn() == 20 &&
           so_far.cursor_shape() == VTERM_PROP_CURSORSHAPE_BLOCK;
  }));
  VtermScreen term;
  term.Feed(shown);
  EXPECT_EQ(term.Char(0, 0), U'E');
  EXPECT_EQ(term.Bg(0, 0), 4);
  EXPECT_EQ(term.Char(12, 40), U'P');
  EXPECT_EQ(term.Bg(12, 40), 7);
  EXPECT_EQ(term.Fg(12, 40), 0);
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.CursorRow(), 10);
  EXPECT_EQ(term.CursorColumn(), 20);
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  // Unchanged frames send nothing: after many of them one changed cell comes with nothing ahead
  // of it but the move to its place.
  for (int i = 0; i < 30; ++i) machine.ServiceInterrupts();
  PokeText(machine, 0xB800, 24, 70, "#", 0x1E);
  machine.ServiceInterrupts();
  const size_t marker = pty.WaitForOutput("#", shown.size());
  ASSERT_NE(marker, std::string::npos);
  const std::string between = pty.Output().substr(shown.size(), marker - shown.size());
  EXPECT_LE(between.size(), 16u) << ::testing::PrintToString(between);
  EXPECT_EQ(between.find("Equipment"), std::string::npos);
}

// Video memory is compared in place to tell an unchanged frame; the pointer or the cursor moving
// alone still changes the frame.
TEST(HostMachineTest, ThePointerOrTheCursorMovingAloneIsShown) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  machine.video.SetCursorShape(6, 7);
  machine.mouse.Show();
  machine.mouse.SetTextCursor(0, 0x00FF, 0x7000);  // grey background under the pointer
  machine.ServiceInterrupts();
  machine.mouse.Move(8 * 5, 8 * 3);
  machine.ServiceInterrupts();
  machine.video.SetCursorPosition(0, 4, 6);
  machine.ServiceInterrupts();
  EXPECT_TRUE(Within([&] {
    VtermScreen term;
    term.Feed(pty.Output());
    return term.Bg(3, 5) == 7 && term.Bg(12, 40) == 0 && term.CursorRow() == 4 &&
           term.CursorColumn() == 6;
  })) << "the pointer at row 3, column 5 and the cursor at row 4, column 6 never showed";
}

TEST(HostMachineTest, WaitsForATooSmallWindowKeepingScreenAndKeys) {
  PtyPair pty(Replies::kDeviceAttributes, 20, 60);
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  PokeText(machine, 0xB800, 24, 70, "Kept", 0x4F);
  std::thread program([&] { machine.ServiceInterrupts(); });
  // Wrapped at a blank to the window's width.
  const size_t at = pty.WaitForOutput(
      "Okapi needs a terminal of at least 80 x 25 - please enlarge\r\n"
      "this window, or press Ctrl+C to end Okapi");
  EXPECT_NE(at, std::string::npos);
  pty.Send("x");
  pty.Resize(25, 80);
  program.join();
  ASSERT_NE(pty.WaitForOutput("Kept", at), std::string::npos);
  VtermScreen term;
  term.Feed(pty.Output().substr(at));
  EXPECT_EQ(term.Char(24, 70), U'K');
  EXPECT_EQ(term.Bg(24, 70), 1);
  EXPECT_EQ(term.Char(0, 0), U' ');  // the request is gone
  EXPECT_EQ(machine.keyboard.Take(), (KeyPair{'x', 0x2D}));
}

// A program that polls without pause spends its idle time asleep in poll(), not spinning: once
// the start-up answers are in, it sleeps after a run of services with nothing new and then once
// every few services. (What that costs in processor time is measured by bench/okapi_measure.)
TEST(HostMachineTest, IdlePollingSleepsInsteadOfSpinning) {
  PtyPair pty(Replies::kNone);  // no answer comes to count as news
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  EXPECT_TRUE(Within([&] {
    machine.keyboard.Check();
    return machine.idle_waits() > 0;
  }));
  const uint64_t before = machine.idle_waits();
  for (int i = 0; i < 3 * HostMachine::kServicesPerIdleTick; ++i) machine.ServiceInterrupts();
  EXPECT_EQ(machine.idle_waits() - before, 3u);
  // Input still wakes it at once.
  pty.Send("k");
  EXPECT_TRUE(Within([&] { return machine.keyboard.Take().has_value(); }));
}

// The BIOS wait sleeps through its time in one or two sleeps, and input for the program ends it
// at once: a typed key, a lone Escape once it is told from an Alt prefix.
TEST(HostMachineTest, BiosWaitSleepsUntilItsTimeOrInput) {
  PtyPair pty(Replies::kNone);
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  machine.ServiceInterrupts();
  const uint64_t sleeps = machine.idle_waits();
  auto start = Clock::now();
  machine.BiosWait(50000);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_LE(machine.idle_waits() - sleeps, 2u);

  struct Case {
    const char* sent;
    KeyPair key;
  };
  const Case cases[] = {{"k", {'k', 0x25}}, {"\x1b", {27, 0x01}}};
  for (const Case& c : EachCase(cases, &Case::sent)) {
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pty.Send(c.sent);
    });
    start = Clock::now();
    machine.BiosWait(20'000'000);
    const auto waited = Clock::now() - start;
    typist.join();
    EXPECT_LT(waited, std::chrono::seconds(10)) << "input did not end the wait";
    EXPECT_EQ(machine.keyboard.Take(), c.key);
  }
}

// A program that has read the tick count is woken when it moves on, so a loop counting ticks
// keeps its pace; one that has not read it sleeps on.
TEST(HostMachineTest, BiosWaitEndsAtTheNextTickForAProgramThatReadTheTicks) {
  PtyPair pty(Replies::kNone);
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  const uint32_t ticks = machine.memory.PeekDword(kBdaSeg, bda::kTicks);
  const auto start = Clock::now();
  machine.BiosWait(20'000'000);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "the tick did not end the wait";
  EXPECT_NE(machine.memory.Dword(Linear(kBdaSeg, bda::kTicks)), ticks);
}

// What the program still has to see ends the wait at once: after Alt+Z has been read, Alt is
// released only as the program polls on, so the waits between its polls do not sleep.
TEST(HostMachineTest, BiosWaitLeavesAPendingReleaseToThePolls) {
  PtyPair pty;
  HostMachine machine(pty.slave(), pty.slave(), kXterm);
  pty.Send("\x1bz");
  ASSERT_TRUE(Within([&] { return machine.keyboard.Take().has_value(); }));
  ASSERT_TRUE(AltDown(machine));
  bool released = false;
  for (int pass = 0; pass < 5 && !released; ++pass) {
    const auto start = Clock::now();
    machine.BiosWait(20'000'000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "pass " << pass;
    machine.keyboard.Check();
    released = !AltDown(machine);
  }
  EXPECT_TRUE(released);
}

}  // namespace
}  // namespace okapi::platform::host
