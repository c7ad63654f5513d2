/*
 * Checks the emulated PC memory: little-endian words and doublewords, real-mode segment:offset
 * addressing that reaches past 1 MB, and the input hook that program reads of the keyboard and
 * timer bytes in the BIOS data area run. Peek reads stand for the program's own accesses and may
 * run the hook before they fetch, while Poke writes and the raw Byte, Word and Dword accessors
 * never do. The hook may read memory itself without being entered again, and it stays armed after
 * it throws.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/bios_data_area.h"
#include "tests/support/case_table.h"

namespace okapi::platform {
namespace {

using test_support::EachCase;

// The doubleword at 0x20 is stored as D4 C3 B2 A1, so the word at 0x22 reads its upper half,
// 0xA1B2.
TEST(MemoryTest, WordsAndDwordsAreLittleEndian) {
  Memory memory;
  memory.PokeWord(0x2000, 0x0010, 0x1234);
  EXPECT_EQ(memory.Peek(0x2000, 0x0010), 0x34);
  EXPECT_EQ(memory.Peek(0x2000, 0x0011), 0x12);
  memory.PokeDword(0x2000, 0x0020, 0xA1B2C3D4);
  EXPECT_EQ(memory.Peek(0x2000, 0x0020), 0xD4);
  EXPECT_EQ(memory.Peek(0x2000, 0x0023), 0xA1);
  EXPECT_EQ(memory.PeekWord(0x2000, 0x0022), 0xA1B2);
  memory.Poke(0x2000, 0x0030, 0xCD);
  memory.Poke(0x2000, 0x0031, 0xAB);
  EXPECT_EQ(memory.PeekWord(0x2000, 0x0030), 0xABCD);
}

// A linear address is the segment times 16 plus the offset, so B800:0000 and B000:8000 both give
// 0xB8000.
TEST(MemoryTest, SegmentOffsetPairsNameTheSameByte) {
  Memory memory;
  memory.Poke(0xB800, 0x0000, 0x41);
  EXPECT_EQ(memory.Peek(0xB000, 0x8000), 0x41);
  EXPECT_EQ(memory.Byte(0xB8000), 0x41);
  // FFFF:0010 is the first byte of the high memory area, not a wrap to address 0.
  memory.Poke(0xFFFF, 0x0010, 0x99);
  EXPECT_EQ(memory.Byte(0x100000), 0x99);
  EXPECT_EQ(memory.Byte(0), 0);
  // The last addressable byte is inside the image.
  memory.Poke(0xFFFF, 0xFFFF, 0x77);
  EXPECT_EQ(memory.Peek(0xFFFF, 0xFFFF), 0x77);
}

// Which program reads run the input hook: only those touching the keyboard flags and buffer
// (0040:0017-003D) or the tick counter and midnight byte (0040:006C-0070).
TEST(MemoryTest, InputHookFiresOnlyForInputBytes) {
  struct Case {
    uint16_t segment;
    uint16_t offset;
    int size;
    bool fires;
  };
  // A multi-byte read fires when any byte it spans is in range: 0040:0016 size 2 reaches 0x17, and
  // 0040:006B size 2 reaches 0x6C. 0000:0417 and 0041:0007 name the same byte as 0040:0017.
  const Case cases[] = {
      {0x0040, 0x0016, 1, false}, {0x0040, 0x0017, 1, true},  {0x0040, 0x0016, 2, true},
      {0x0040, 0x001A, 2, true},  {0x0040, 0x003D, 1, true},  {0x0040, 0x003E, 1, false},
      {0x0040, 0x003E, 4, false}, {0x0040, 0x0069, 2, false}, {0x0040, 0x006A, 2, false},
      {0x0040, 0x006B, 2, true},  {0x0040, 0x0068, 4, false}, {0x0040, 0x006C, 4, true},
      {0x0040, 0x0070, 1, true},  {0x0040, 0x0071, 1, false}, {0x0040, 0x0049, 1, false},
      {0x0000, 0x0417, 1, true},  {0x0000, 0x046C, 1, true},  {0x0041, 0x0007, 1, true},
      {0xB800, 0x0017, 1, false}, {0x0000, 0x0017, 1, false},
  };
  const auto read = [](const Case& c) {
    return testing::Message() << std::hex << c.segment << ":" << c.offset << " size " << c.size;
  };
  for (const Case& c : EachCase(cases, read)) {
    Memory memory;
    std::vector<uint32_t> calls;
    memory.SetInputHook([&](uint32_t linear) { calls.push_back(linear); });
    if (c.size == 1) memory.Peek(c.segment, c.offset);
    if (c.size == 2) memory.PeekWord(c.segment, c.offset);
    if (c.size == 4) memory.PeekDword(c.segment, c.offset);
    ASSERT_EQ(calls.size(), c.fires ? 1u : 0u);
    if (c.fires) {
      // The hook gets the linear start of the read, not the first input byte that the read
      // overlaps.
      EXPECT_EQ(calls[0], Linear(c.segment, c.offset));
    }
  }
}

TEST(MemoryTest, WritesAndRawAccessNeverRunTheHook) {
  Memory memory;
  int calls = 0;
  memory.SetInputHook([&](uint32_t) { ++calls; });
  memory.Poke(0x0040, 0x0017, 1);
  memory.PokeWord(0x0040, 0x001A, 0x1E);
  memory.PokeDword(0x0040, 0x006C, 5);
  EXPECT_EQ(memory.Word(Linear(0x0040, 0x001A)), 0x1E);
  EXPECT_EQ(memory.Dword(Linear(0x0040, 0x006C)), 5u);
  EXPECT_EQ(memory.Byte(Linear(0x0040, 0x0017)), 1);
  EXPECT_EQ(calls, 0);
}

TEST(MemoryTest, HookSeesItsOwnChangesAndIsNotReentered) {
  Memory memory;
  int calls = 0;
  memory.SetInputHook([&](uint32_t) {
    ++calls;
    // The hook plays the timer interrupt and reads the counter as the program would.
    memory.PokeDword(0x0040, 0x006C, memory.PeekDword(0x0040, 0x006C) + 1);
  });
  // The first read already returns 1, so the hook runs before the value is fetched. The hook's own
  // PeekDword of the counter does not call it again, or calls would exceed 2.
  EXPECT_EQ(memory.PeekDword(0x0040, 0x006C), 1u);
  EXPECT_EQ(memory.PeekDword(0x0040, 0x006C), 2u);
  EXPECT_EQ(calls, 2);
}

// A throw from the hook passes out of Peek, and the next read still calls the hook.
TEST(MemoryTest, HookRunsAgainAfterItThrew) {
  Memory memory;
  int calls = 0;
  memory.SetInputHook([&](uint32_t) {
    if (++calls == 1) throw std::runtime_error("script exhausted");
  });
  EXPECT_THROW(memory.Peek(0x0040, 0x0017), std::runtime_error);
  memory.Peek(0x0040, 0x0017);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace okapi::platform
