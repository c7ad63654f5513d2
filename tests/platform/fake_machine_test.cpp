/*
 * Tests the fake PC: the vectors and BIOS data it boots with, the input script that
 * ServiceInterrupts plays one step per call, the BIOS tick count that advances per service and
 * wraps at a day, BiosWait ending early on input, port reads and writes with CMOS behind ports 70h
 * and 71h, INT 24h dispatch, and reading text back from video memory. Reading the tick counter
 * through memory.Peek or PeekDword services the machine, so such reads move time on. Reboot takes
 * up changed settings such as mouse_installed and the video configuration, and clears the port
 * counters.
 */
#include "platform/fake/fake_machine.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/bios_data_area.h"
#include "tests/support/case_table.h"

namespace okapi::platform {
namespace {

using test_support::EachCase;

// Linear address of the BIOS data area, so a field sits at kBda plus its bda:: offset.
constexpr uint32_t kBda = Linear(bda::kSegment, 0);

class FakeMachineTest : public testing::Test {
 protected:
  // Reads through memory.Dword, which does not move the count on, so the tick table below can
  // expect exact values.
  uint32_t Ticks() { return fake.memory.Dword(kBda + bda::kTicks); }

  FakeMachine fake;
};

TEST_F(FakeMachineTest, BootsWithVectorsAndBiosData) {
  EXPECT_EQ(fake.GetVector(0x24), Machine::kDosCriticalHandler);
  EXPECT_EQ(fake.GetVector(0x33), Machine::kMouseDriverEntry);
  EXPECT_EQ(fake.GetVector(0x10), Machine::kBiosIret);
  EXPECT_EQ(fake.memory.Word(kBda + bda::kMemorySize), 640);
  // A vector is offset then segment, at four times its number.
  EXPECT_EQ(fake.memory.Word(4 * 0x24), Machine::kDosCriticalHandler.offset);
  EXPECT_EQ(fake.memory.Word(4 * 0x24 + 2), Machine::kDosCriticalHandler.segment);

  // With no mouse driver, Reboot leaves vector 0x33 null.
  fake.mouse_installed = false;
  fake.Reboot();
  EXPECT_EQ(fake.GetVector(0x33), (FarPtr{0, 0}));
}

// Steps play in order, one per service: Key queues one pair, Text queues one pair per character
// with scan code 0, Flags sets the shift flags, and Mouse moves the pointer to x 32, y 16.
TEST_F(FakeMachineTest, ScriptAppliesOneStepPerService) {
  fake.Script({InputStep::Key('a', 0x1E), InputStep::Text("bc"), InputStep::Flags(bda::kAlt),
               InputStep::Mouse(3, 5, 1)});
  fake.ServiceInterrupts();
  EXPECT_EQ(fake.keyboard.Count(), 1);
  fake.ServiceInterrupts();
  EXPECT_EQ(fake.keyboard.Count(), 3);
  EXPECT_EQ(fake.keyboard.Flags(), 0);
  fake.ServiceInterrupts();
  EXPECT_EQ(fake.keyboard.Flags(), bda::kAlt);
  EXPECT_EQ(fake.mouse.Pointer().x, 320);
  fake.ServiceInterrupts();
  EXPECT_EQ(fake.mouse.Pointer().x, 32);
  EXPECT_EQ(fake.mouse.Pointer().y, 16);
  // After the fourth step the script is done, and a further service adds nothing.
  EXPECT_TRUE(fake.ScriptDone());
  fake.ServiceInterrupts();
  EXPECT_EQ(fake.keyboard.Count(), 3);

  // Keys come out in the order they were queued.
  EXPECT_EQ(fake.keyboard.Take(), (KeyPair{'a', 0x1E}));
  EXPECT_EQ(fake.keyboard.Take(), (KeyPair{'b', 0}));
  EXPECT_EQ(fake.keyboard.Take(), (KeyPair{'c', 0}));
}

// A held step delivers its key and mouse press on its first service only, but forces its flags for
// all hold=3 services, even over SetFlags(0); Idle(2) then leaves the flags at 0, and the sixth
// service plays Key('z'). The press counts once and the button stays down.
TEST_F(FakeMachineTest, HeldStepDeliversOnceAndLastsItsServices) {
  InputStep press = InputStep::Mouse(2, 2, 1);
  press.keys.push_back({'k', 0x25});
  press.flags = bda::kLeftShift;
  press.hold = 3;
  fake.Script({press, InputStep::Idle(2), InputStep::Key('z')});

  for (int service = 1; service <= 3; ++service) {
    fake.ServiceInterrupts();
    EXPECT_EQ(fake.keyboard.Count(), 1) << service;
    EXPECT_EQ(fake.keyboard.Flags(), bda::kLeftShift) << service;
    // A program clearing the flags meanwhile is overridden while the step lasts.
    fake.keyboard.SetFlags(0);
  }
  for (int service = 4; service <= 5; ++service) {
    fake.ServiceInterrupts();
    EXPECT_EQ(fake.keyboard.Count(), 1) << service;
    EXPECT_EQ(fake.keyboard.Flags(), 0) << service;
  }
  fake.ServiceInterrupts();
  EXPECT_EQ(fake.keyboard.Count(), 2);
  EXPECT_EQ(fake.keyboard.Flags(), 0);
  EXPECT_EQ(fake.mouse.Presses(0).bx_count, 1);
  EXPECT_EQ(fake.mouse.State().bx_buttons, 1);
}

TEST_F(FakeMachineTest, TicksAdvancePerServiceAndWrapAtMidnight) {
  struct Case {
    uint32_t start;
    uint32_t per_service;
    uint32_t after;
  };
  // One service adds per_service and wraps at kTicksPerDay: kTicksPerDay - 2 + 5 wraps to 3, and
  // 0x12345 + 18 is 0x12357.
  const Case cases[] = {{0, 1, 1},
                        {100, 0, 100},
                        {bda::kTicksPerDay - 1, 1, 0},
                        {bda::kTicksPerDay - 2, 5, 3},
                        {0x12345, 18, 0x12357}};
  for (const Case& c : cases) {
    fake.SetTicks(c.start);
    fake.ticks_per_service = c.per_service;
    fake.ServiceInterrupts();
    EXPECT_EQ(Ticks(), c.after) << c.start << " + " << c.per_service;
  }
}

TEST_F(FakeMachineTest, ReadingTheTickCounterServicesTheMachine) {
  fake.SetTicks(10);
  const uint64_t services = fake.services;
  // Each read services first: 10 becomes 11, then the byte read sees 12, and services rises by 2.
  EXPECT_EQ(fake.memory.PeekDword(bda::kSegment, bda::kTicks), 11u);
  EXPECT_EQ(fake.memory.Peek(bda::kSegment, bda::kTicks), 12);
  EXPECT_EQ(fake.services, services + 2);
}

// After the script ends, idle_service_limit services are still allowed: 1 step plus 3 idle
// services, then the next throws; a new script allows 4 again.
TEST_F(FakeMachineTest, ScriptExhaustedAfterIdleLimit) {
  fake.idle_service_limit = 3;
  fake.Script({InputStep::Key('a')});
  fake.ServiceInterrupts();
  for (int i = 0; i < 3; ++i) fake.ServiceInterrupts();
  EXPECT_THROW(fake.ServiceInterrupts(), ScriptExhausted);
  // A new script starts a new allowance.
  fake.Script({InputStep::Key('b')});
  for (int i = 0; i < 4; ++i) fake.ServiceInterrupts();
  EXPECT_THROW(fake.ServiceInterrupts(), ScriptExhausted);
}

TEST_F(FakeMachineTest, PollingResumesAfterScriptExhausted) {
  fake.idle_service_limit = 0;
  // With a limit of 0 and no script, the first tick read already throws.
  EXPECT_THROW(fake.memory.Peek(bda::kSegment, bda::kTicks), ScriptExhausted);
  // A wait on the tick counter must see it move again once there is input to play.
  fake.Script({InputStep::Idle(10)});
  const uint8_t before = fake.memory.Peek(bda::kSegment, bda::kTicks);
  EXPECT_NE(fake.memory.Peek(bda::kSegment, bda::kTicks), before);
}

// The BIOS wait in the fake's own time: input that the script brings next ends it at once, so
// does a key already waiting; otherwise the whole time passes. For a program that has read the
// tick count since its last wait, the tick moving on ends it too.
TEST_F(FakeMachineTest, BiosWaitEndsOnInputOrAfterItsTime) {
  // Sets the flags to the value they already have for 4 services, which is no new input, so the
  // wait runs its full time.
  InputStep flags_as_they_are = InputStep::Flags(0);
  flags_as_they_are.hold = 4;
  struct Case {
    const char* name;
    std::vector<InputStep> script;
    bool key_waiting;
    bool ticks_read;
    uint32_t ticks_per_service;
    uint64_t passed;  // microseconds of the fake's clock
  };
  const Case cases[] = {
      {"nothing comes", {InputStep::Idle(10)}, false, false, 1, 250000},
      {"the script has run out", {}, false, false, 1, 250000},
      {"a key comes", {InputStep::Idle(1), InputStep::Key('k')}, false, false, 1, 0},
      {"a key waits", {InputStep::Idle(10)}, true, false, 1, 0},
      {"Shift goes down", {InputStep::Flags(bda::kLeftShift)}, false, false, 1, 0},
      {"the flags stay as they are", {flags_as_they_are}, false, false, 1, 250000},
      {"the mouse moves", {InputStep::Idle(1), InputStep::Mouse(5, 5, 0)}, false, false, 1, 0},
      {"the ticks were read", {InputStep::Idle(10)}, false, true, 1, 0},
      {"the ticks were read but stand still", {InputStep::Idle(10)}, false, true, 0, 250000},
  };
  // Each case builds its own FakeMachine, so the clock, the record of tick reads and services
  // start fresh. Worked: "a key comes" ends at 0 µs after Idle(1), while "the ticks were read but
  // stand still" uses 0 ticks per service, so the tick never moves and all 250000 µs pass.
  for (const Case& c : EachCase(cases, &Case::name)) {
    FakeMachine machine;
    machine.ticks_per_service = c.ticks_per_service;
    machine.Script(c.script);
    if (c.key_waiting) machine.keyboard.Store({'w', 0x11});
    if (c.ticks_read) machine.memory.PeekDword(bda::kSegment, bda::kTicks);
    const uint64_t services = machine.services;
    machine.BiosWait(250000);
    EXPECT_EQ(machine.clock_micros, c.passed);
    // However long the wait, it uses at most two services.
    EXPECT_LE(machine.services - services, 2u);
  }
}

// The Peek before the first wait ends that wait at once, so the clock stays at 0; the second wait
// has no read since the first, so its 1000 µs pass and are logged in sleeps.
TEST_F(FakeMachineTest, BiosWaitCountsTicksReadSinceTheLastWaitOnly) {
  fake.Script({InputStep::Idle(20)});
  fake.memory.Peek(bda::kSegment, bda::kTicks);
  fake.BiosWait(1000);
  EXPECT_EQ(fake.clock_micros, 0u);
  fake.BiosWait(1000);
  EXPECT_EQ(fake.clock_micros, 1000u);
  EXPECT_EQ(fake.sleeps, std::vector<uint64_t>{1000});
  // The longest wait is for input alone.
  fake.BiosWait(Machine::kWaitForInput);
  EXPECT_EQ(fake.clock_micros, 1000 + uint64_t{Machine::kWaitForInput});
}

TEST_F(FakeMachineTest, PortAnswersAndCounters) {
  // Default answers: 0x3DA alternates 0, 1, 0, 0x3BA reads 0 and 0x61 reads 0xFF.
  EXPECT_EQ(fake.In(0x3DA), 0);
  EXPECT_EQ(fake.In(0x3DA), 1);
  EXPECT_EQ(fake.In(0x3DA), 0);
  EXPECT_EQ(fake.In(0x3BA), 0);
  EXPECT_EQ(fake.In(0x61), 0xFF);

  // A Hercules card: bit 7 of 3BAh changes every other read.
  fake.port_answers[0x3BA] = [](uint64_t reads) {
    // Reads 1 to 4 under this answer: 1/2=0 gives 0x00, 2/2=1 gives 0x80, 3/2=1 gives 0x80, 4/2=2
    // gives 0x00.
    return static_cast<uint8_t>((reads / 2) % 2 ? 0x80 : 0x00);
  };
  // The answer is given the number of earlier reads, the one above included.
  EXPECT_EQ(fake.In(0x3BA), 0x00);
  EXPECT_EQ(fake.In(0x3BA), 0x80);
  EXPECT_EQ(fake.In(0x3BA), 0x80);
  EXPECT_EQ(fake.In(0x3BA), 0x00);
  // port_reads counts every In per port, before and after the answer was installed: 3 for 0x3DA, 1
  // + 4 = 5 for 0x3BA.
  EXPECT_EQ(fake.port_reads[0x3DA], 3u);
  EXPECT_EQ(fake.port_reads[0x3BA], 5u);

  // Every Out is logged as a (port, value) pair in order; DisableInterrupts only counts in
  // interrupts_disabled.
  fake.Out(0x70, 0x15);
  fake.Out(0x70, 0x16);
  fake.DisableInterrupts();
  ASSERT_EQ(fake.port_writes.size(), 2u);
  EXPECT_EQ(fake.port_writes[1], (std::pair<uint16_t, uint8_t>{0x70, 0x16}));
  EXPECT_EQ(fake.interrupts_disabled, 1u);

  fake.Reboot();
  EXPECT_TRUE(fake.port_reads.empty());
  EXPECT_TRUE(fake.port_writes.empty());
  EXPECT_EQ(fake.interrupts_disabled, 0u);
}

TEST_F(FakeMachineTest, CmosRegistersThroughPorts70And71) {
  // Values go straight into cmos; Out to 0x70 selects a register, and In or Out on 0x71 reads or
  // writes it: 0x80 | 0x18 = 0x98 still selects 0x18.
  fake.cmos[0x17] = 0x00;
  fake.cmos[0x18] = 0x3C;
  // Bit 7 of the select port masks NMI and is not part of the register number.
  fake.Out(0x70, 0x80 | 0x18);
  EXPECT_EQ(fake.In(0x71), 0x3C);
  fake.Out(0x70, 0x17);
  EXPECT_EQ(fake.In(0x71), 0x00);
  fake.Out(0x71, 0x42);
  EXPECT_EQ(fake.cmos[0x17], 0x42);
}

TEST_F(FakeMachineTest, CriticalErrorWithoutHandlerCountsPrompt) {
  // With no routine at vector 0x24's target the machine prompts and answers kFail; after
  // RemoveRoutine the vector still points at handler, but nothing is there, so the call falls back
  // to a prompt, leaving calls at 1 and prompts at 2.
  EXPECT_EQ(fake.RaiseCriticalError({0, 0, 2}), kFail);
  EXPECT_EQ(fake.critical_prompts, 1);

  int calls = 0;
  const FarPtr handler{0x1234, 0x0000};
  fake.InstallRoutine(handler, [&](const CriticalError& error) {
    ++calls;
    EXPECT_EQ(error.al_drive, 1);
    return kIgnore;
  });
  fake.SetVector(0x24, handler);
  EXPECT_EQ(fake.RaiseCriticalError({0, 1, 2}), kIgnore);
  fake.RemoveRoutine(handler);
  EXPECT_EQ(fake.RaiseCriticalError({0, 1, 2}), kFail);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(fake.critical_prompts, 2);
}

TEST_F(FakeMachineTest, ScreenReadBack) {
  // Cells are 2 * (80 * row + column) with a 0-based row and column, while CharAt, AttrAt and Text
  // take them 1-based; a word's low byte is the character and its high byte the attribute, as in
  // 0x1E41, which is 'A' on 0x1E.
  fake.memory.PokeWord(0xB800, 2 * (80 * 1 + 2), 0x1E41);  // row 2, column 3
  fake.memory.PokeWord(0xB800, 2 * (80 * 24 + 79), 0x4F5A);
  fake.memory.PokeWord(0xB800, 0x1000, 0x0750);  // first cell of page 1
  EXPECT_EQ(fake.CharAt(2, 3), 'A');
  EXPECT_EQ(fake.AttrAt(2, 3), 0x1E);
  EXPECT_EQ(fake.CharAt(25, 80), 'Z');
  EXPECT_EQ(fake.AttrAt(25, 80), 0x4F);
  EXPECT_EQ(fake.CharAt(1, 1, 1), 'P');
  EXPECT_EQ(fake.Text(2, 2, 3), " A ");
  const std::string row = fake.RowText(25);
  ASSERT_EQ(row.size(), 80u);
  EXPECT_EQ(row, std::string(79, ' ') + "Z");
}

TEST_F(FakeMachineTest, MonochromeScreenReadFromSegmentB000) {
  // With this crtc_low, Reboot sets mode 7 and the readers use segment B000, so 'X' is seen and
  // the B800 word is not.
  fake.video.config.crtc_low = 0xB4;
  fake.Reboot();
  EXPECT_EQ(fake.video.GetMode().al_mode, 7);
  fake.memory.PokeWord(0xB000, 0, 0x0758);
  fake.memory.PokeWord(0xB800, 0, 0x0759);
  EXPECT_EQ(fake.CharAt(1, 1), 'X');
}

}  // namespace
}  // namespace okapi::platform
