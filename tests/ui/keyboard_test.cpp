/*
 * Tests the keyboard and timer functions against a FakeMachine. KeyPeek and InKey are checked per
 * key pair through a parameterised table. KeysWaiting counts keys from the head and tail words of
 * the BIOS keyboard ring, including after the tail wraps. The shift-state predicates return -1 for
 * true and 0 for false. DelayTicks and TickCount are checked on a machine whose timer is slowed so
 * that waiting can be seen.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::ui {
namespace {

namespace bda = platform::bda;
using platform::FakeMachine;
using platform::InputStep;
using platform::KeyPair;
using platform::Linear;
using test_support::EachCase;

// One key as the ring stores it (character and scan code), with what KeyPeek should return and
// what InKey should return for it.
struct KeyCase {
  const char* name;
  KeyPair key;
  int16_t peek;
  KeyString string;
};

// Character 0 or 0xE0 with a nonzero scan code is an extended key: peek gives minus the scan code
// and the string is NUL followed by the scan code, so {0xE0, 0x48} gives -72 and "\0H". 0xE0 with
// scan 0 counts as the character 224.
const KeyCase kKeyCases[] = {
    {"F1", {0, 59}, -59, std::string("\0;", 2)},
    {"LetterA", {'a', 30}, 97, "a"},
    {"AltS", {0, 31}, -31, std::string("\0\x1f", 2)},
    {"Escape", {27, 1}, 27, "\x1b"},
    {"GreyUpArrow", {0xE0, 0x48}, -72, std::string("\0H", 2)},
    {"AlphaTypedWithAlt", {0xE0, 0}, 224, "\xe0"},
    {"HighCharacter", {0xB0, 0}, 176, "\xb0"},
};

class KeyTest : public testing::TestWithParam<KeyCase> {
 protected:
  FakeMachine fake;
};

TEST_P(KeyTest, KeyPeekGivesTheCodeAndLeavesTheKeyWaiting) {
  fake.keyboard.Store(GetParam().key);
  // Peeking twice gives the same code and still leaves one key waiting, which shows that KeyPeek
  // does not remove the key.
  EXPECT_EQ(KeyPeek(fake), GetParam().peek);
  EXPECT_EQ(KeyPeek(fake), GetParam().peek);
  EXPECT_EQ(KeysWaiting(fake), 1);
}

TEST_P(KeyTest, InKeyTakesTheKeyAsAKeyString) {
  fake.keyboard.Store(GetParam().key);
  EXPECT_EQ(InKey(fake), GetParam().string);
  EXPECT_EQ(KeysWaiting(fake), 0);
  // A second InKey on an empty ring returns the empty string at once instead of waiting.
  EXPECT_EQ(InKey(fake), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyboardTest, NothingWaiting) {
  FakeMachine fake;
  EXPECT_EQ(KeyPeek(fake), 0);
  EXPECT_EQ(InKey(fake), "");
  EXPECT_EQ(KeysWaiting(fake), 0);
}

TEST(KeyboardTest, KeysArriveWhileTheProgramPolls) {
  FakeMachine fake;
  // For two idle services nothing arrives and InKey returns ""; the two typed characters then come
  // out one per call, in order.
  fake.Script({InputStep::Idle(2), InputStep::Text("xy")});
  EXPECT_EQ(InKey(fake), "");
  EXPECT_EQ(InKey(fake), "");
  EXPECT_EQ(InKey(fake), "x");
  EXPECT_EQ(InKey(fake), "y");
}

TEST(KeyboardTest, ShiftStateFlags) {
  struct Case {
    uint8_t flags;
    int16_t alt, shift, num_lock;
  };
  // Only Alt, either Shift and Num Lock change the results; Ctrl, Caps Lock, Scroll Lock and
  // Insert together give all zeros, and 0xFF sets all three to -1.
  const Case cases[] = {
      {0, 0, 0, 0},
      {bda::kAlt, -1, 0, 0},
      {bda::kLeftShift, 0, -1, 0},
      {bda::kRightShift, 0, -1, 0},
      {bda::kNumLock, 0, 0, -1},
      {bda::kCtrl | bda::kCapsLock | bda::kScrollLock | bda::kInsert, 0, 0, 0},
      {0xFF, -1, -1, -1},
  };
  FakeMachine fake;
  for (const Case& c : EachCase(cases, [](const Case& c) { return int{c.flags}; })) {
    fake.keyboard.SetFlags(c.flags);
    EXPECT_EQ(AltDown(fake), c.alt);
    EXPECT_EQ(ShiftDown(fake), c.shift);
    EXPECT_EQ(NumLockOn(fake), c.num_lock);
  }
}

TEST(KeyboardTest, FlagsReadTheStateTheMachineHasJustBroughtIn) {
  FakeMachine fake;
  // The Alt flag arrives only when the machine runs its scripted input, so AltDown must let the
  // machine bring input in before it reads the flags.
  fake.Script({InputStep::Flags(bda::kAlt)});
  EXPECT_EQ(AltDown(fake), -1);
}

TEST(KeyboardTest, KeysWaitingFromHeadAndTail) {
  struct Case {
    uint16_t head, tail;
    int16_t expected;
  };
  // The expected counts fit a ring of 32 bytes at two bytes per key. For tail >= head the count is
  // (tail - head) / 2, e.g. 0x1E to 0x24 gives 3. Otherwise 32 is added: 0x30 to 0x20 gives (0x20
  // - 0x30 + 32) / 2 = 8.
  const Case cases[] = {
      {0x1E, 0x1E, 0}, {0x1E, 0x24, 3},
      {0x2A, 0x3C, 9}, {0x3C, 0x1E, 1},  // the tail has wrapped to the start of the ring
      {0x30, 0x20, 8}, {0x20, 0x1E, 15},
  };
  FakeMachine fake;
  for (const Case& c : cases) {
    fake.memory.SetWord(Linear(bda::kSegment, bda::kKeyboardHead), c.head);
    fake.memory.SetWord(Linear(bda::kSegment, bda::kKeyboardTail), c.tail);
    EXPECT_EQ(KeysWaiting(fake), c.expected) << c.head << "->" << c.tail;
  }
}

TEST(KeyboardTest, KeysWaitingAfterTheRingWrapped) {
  FakeMachine fake;
  // Twenty stores pass through a ring of 16 slots, so the tail ends below the head; 12 - 10 + 8 =
  // 10 keys are left waiting.
  for (int i = 0; i < 12; ++i) fake.keyboard.Store({'a', 0});
  for (int i = 0; i < 10; ++i) InKey(fake);
  for (int i = 0; i < 8; ++i) fake.keyboard.Store({'b', 0});
  ASSERT_LT(fake.memory.Word(Linear(bda::kSegment, bda::kKeyboardTail)),
            fake.memory.Word(Linear(bda::kSegment, bda::kKeyboardHead)));
  EXPECT_EQ(KeysWaiting(fake), 10);
}

// The timer ticks once every ten services of the machine's interrupts.
class SlowTimerMachine : public FakeMachine {
 public:
  void ServiceInterrupts() override {
    // Every tenth call adds one to the tick dword in the BIOS data area; calls in between leave it
    // unchanged.
    if (++serviced % 10 == 0) SetTicks(memory.Dword(Linear(bda::kSegment, bda::kTicks)) + 1);
  }
  uint64_t serviced = 0;
};

TEST(TimerTest, DelayTicksWaitsForTheGivenNumberOfTicks) {
  SlowTimerMachine fake;
  // Three ticks from 0x1FE pass through 0x1FF and 0x200 to 0x201.
  fake.SetTicks(0x1FE);  // the low byte wraps on the way
  const int32_t before = TickCount(fake);
  DelayTicks(fake, 3);
  EXPECT_EQ(TickCount(fake) - before, 3);
  // Each tick takes ten services, so at least 21 services shows that DelayTicks kept servicing the
  // machine until the counter had really moved three times.
  EXPECT_GE(fake.serviced, 21u);
}

TEST(TimerTest, DelayTicksOfZeroOrLessReturnsAtOnce) {
  // 0, -1 and the smallest int16 must all return without servicing the machine even once.
  for (int16_t n : {0, -1, -32768}) {
    SlowTimerMachine fake;
    DelayTicks(fake, n);
    EXPECT_EQ(fake.serviced, 0u) << n;
  }
}

TEST(TimerTest, TickCountReadsTheWholeCounter) {
  FakeMachine fake;
  // With ticks_per_service at 0 the counter stands still while TickCount services the machine. The
  // value, above 0xFFFF, then shows that both words of the counter are read.
  fake.ticks_per_service = 0;
  fake.SetTicks(0x0017FFFF);
  EXPECT_EQ(TickCount(fake), 0x0017FFFF);
}

}  // namespace
}  // namespace okapi::ui
