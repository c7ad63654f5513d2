#include "platform/keyboard_bios.h"

#include <gtest/gtest.h>

#include "platform/bios_data_area.h"

namespace okapi::platform {
namespace {

constexpr uint32_t kBda = Linear(bda::kSegment, 0);

class KeyboardBiosTest : public testing::Test {
 protected:
  void SetUp() override { keyboard.Boot(); }

  uint16_t Head() const { return memory.Word(kBda + bda::kKeyboardHead); }
  uint16_t Tail() const { return memory.Word(kBda + bda::kKeyboardTail); }
  static KeyPair Nth(int n) { return {static_cast<uint8_t>('a' + n), static_cast<uint8_t>(n + 1)}; }

  Memory memory;
  KeyboardBios keyboard{memory};
};

TEST_F(KeyboardBiosTest, EmptyAfterBoot) {
  EXPECT_EQ(Head(), bda::kKeyboardBuffer);
  EXPECT_EQ(Tail(), bda::kKeyboardBuffer);
  EXPECT_EQ(keyboard.Count(), 0);
  EXPECT_FALSE(keyboard.Check().has_value());
  EXPECT_FALSE(keyboard.Take().has_value());
  EXPECT_EQ(Head(), bda::kKeyboardBuffer);
}

TEST_F(KeyboardBiosTest, CheckLeavesKeyTakeRemovesInOrder) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(keyboard.Store(Nth(i)));
  // Stored as the BIOS stores it: ASCII code low byte, scan code high byte, at the old tail.
  EXPECT_EQ(memory.Word(kBda + bda::kKeyboardBuffer), 0x0161);
  EXPECT_EQ(Tail(), bda::kKeyboardBuffer + 6);

  EXPECT_EQ(keyboard.Check(), Nth(0));
  EXPECT_EQ(keyboard.Check(), Nth(0));
  EXPECT_EQ(keyboard.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(keyboard.Take(), Nth(i));
  EXPECT_EQ(keyboard.Count(), 0);
  EXPECT_FALSE(keyboard.Take().has_value());
}

TEST_F(KeyboardBiosTest, FullBufferRefusesTheSixteenthKey) {
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(keyboard.Store(Nth(i))) << i;
  EXPECT_FALSE(keyboard.Store(Nth(15)));
  EXPECT_EQ(keyboard.Count(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(keyboard.Take(), Nth(i));
  EXPECT_FALSE(keyboard.Take().has_value());
  // Room again once a key was read.
  EXPECT_TRUE(keyboard.Store(Nth(20)));
}

// Dropping a paste takes its waiting keys out (typed ones stay, in order) and swallows the pasted
// keys that still come, until a typed key arrives.
TEST_F(KeyboardBiosTest, ADroppedPasteLosesItsKeysUntilATypedOne) {
  for (int i = 0; i < 10; ++i) keyboard.Take();  // the ring's head away from its start
  keyboard.Store(Nth(0), true);
  keyboard.Store(Nth(1), false);
  keyboard.Store(Nth(2), true);
  keyboard.DropPaste();
  EXPECT_EQ(keyboard.Count(), 1);
  EXPECT_TRUE(keyboard.Store(Nth(3), true));  // accepted and dropped
  EXPECT_EQ(keyboard.Count(), 1);
  EXPECT_TRUE(keyboard.Store(Nth(4), false));
  EXPECT_TRUE(keyboard.Store(Nth(5), true));  // a paste after a typed key is kept
  EXPECT_EQ(keyboard.Take(), Nth(1));
  EXPECT_FALSE(keyboard.LastTakenPasted());
  EXPECT_EQ(keyboard.Take(), Nth(4));
  EXPECT_EQ(keyboard.Take(), Nth(5));
  EXPECT_TRUE(keyboard.LastTakenPasted());
  EXPECT_FALSE(keyboard.Take().has_value());
}

TEST_F(KeyboardBiosTest, HeadAndTailWrapAroundTheRing) {
  // Walk the pointers to the last slot, then store and take across the end of the ring.
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(keyboard.Store(Nth(0)));
    ASSERT_TRUE(keyboard.Take().has_value());
  }
  EXPECT_EQ(Head(), bda::kKeyboardBufferEnd - 2);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(keyboard.Store(Nth(i)));
  EXPECT_EQ(Tail(), bda::kKeyboardBuffer + 6);
  EXPECT_EQ(keyboard.Count(), 4);
  for (int i = 0; i < 15 - 4; ++i) ASSERT_TRUE(keyboard.Store(Nth(4 + i)));
  EXPECT_FALSE(keyboard.Store(Nth(30)));
  EXPECT_EQ(keyboard.Count(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(keyboard.Take(), Nth(i));
  EXPECT_EQ(Head(), Tail());
  EXPECT_EQ(keyboard.Count(), 0);
}

TEST_F(KeyboardBiosTest, ThePasteMarkTravelsWithItsKeyAcrossTheRing) {
  for (int i = 0; i < 14; ++i) {  // bring the head near the end of the ring
    ASSERT_TRUE(keyboard.Store(Nth(0)));
    ASSERT_TRUE(keyboard.Take().has_value());
  }
  const bool pasted[] = {true, false, true, true, false};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(keyboard.Store(Nth(i), pasted[i]));
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(keyboard.Take(), Nth(i));
    EXPECT_EQ(keyboard.LastTakenPasted(), pasted[i]) << i;
  }
  EXPECT_FALSE(keyboard.Take().has_value());
  EXPECT_FALSE(keyboard.LastTakenPasted());  // an empty read leaves the mark of the last key
}

TEST_F(KeyboardBiosTest, CountFollowsHeadAndTailWrittenByAnyone) {
  struct Case {
    uint16_t head;
    uint16_t tail;
    int count;
  };
  const Case cases[] = {{0x1E, 0x1E, 0},  {0x1E, 0x3C, 15}, {0x3C, 0x1E, 1}, {0x3C, 0x20, 2},
                        {0x20, 0x1E, 15}, {0x2A, 0x24, 13}, {0x24, 0x2A, 3}};
  for (const Case& c : cases) {
    memory.SetWord(kBda + bda::kKeyboardHead, c.head);
    memory.SetWord(kBda + bda::kKeyboardTail, c.tail);
    EXPECT_EQ(keyboard.Count(), c.count) << std::hex << c.head << " " << c.tail;
  }
}

TEST_F(KeyboardBiosTest, ReadsLetTheMachineDeliverKeysFirst) {
  int services = 0;
  keyboard.SetServiceHook([&] {
    if (++services == 1) keyboard.Store({'x', 0x2D});
  });
  EXPECT_EQ(keyboard.Check(), (KeyPair{'x', 0x2D}));
  EXPECT_EQ(keyboard.Take(), (KeyPair{'x', 0x2D}));
  EXPECT_GE(services, 2);
}

TEST_F(KeyboardBiosTest, FlagsLiveInTheBiosDataArea) {
  keyboard.SetFlags(bda::kAlt | bda::kNumLock);
  EXPECT_EQ(memory.Byte(kBda + bda::kKeyboardFlags), bda::kAlt | bda::kNumLock);
  memory.Byte(kBda + bda::kKeyboardFlags) = bda::kLeftShift;
  EXPECT_EQ(keyboard.Flags(), bda::kLeftShift);
  keyboard.Boot();
  EXPECT_EQ(keyboard.Flags(), 0);
}

}  // namespace
}  // namespace okapi::platform
