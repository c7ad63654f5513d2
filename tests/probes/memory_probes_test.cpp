/*
 * Tests the memory probes in two layers. Pure helpers turn raw numbers into figures: version
 * words, CMOS byte pairs, the choice of conventional size and the available-memory sum. Probes
 * read a FakeMachine set up per case. MemoryProbes keeps state between calls: a found EMS page
 * frame or XMS driver is remembered, EmsStatus and XmsLastError hold the outcome of the last
 * request, and XmsHandleTable lists XMS blocks that its destructor frees. Stateful cases therefore
 * use a fresh machine and MemoryProbes each.
 */
#include "probes/memory_probes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::probes {
namespace {

using test_support::EachCase;

TEST(VersionNumberTest, BcdVersionsAsMajorTimesHundredPlusMinor) {
  // XMS versions are BCD words: the high byte is the major and the low byte holds two decimal
  // digits of minor. So 0x0395 gives 3 * 100 + 95 = 395.
  EXPECT_EQ(XmsVersionNumber(0x0300), 300);
  EXPECT_EQ(XmsVersionNumber(0x0200), 200);
  EXPECT_EQ(XmsVersionNumber(0x0302), 302);
  EXPECT_EQ(XmsVersionNumber(0x0277), 277);
  EXPECT_EQ(XmsVersionNumber(0x0395), 395);
  // The EMS version is one BCD byte whose low digit counts tenths: 0x32 gives 3 * 100 + 2 * 10 =
  // 320.
  EXPECT_EQ(EmsVersionNumber(0x40), 400);
  EXPECT_EQ(EmsVersionNumber(0x32), 320);
}

// Records the order of port accesses and of the interrupt flag.
class TracingMachine : public platform::FakeMachine {
 public:
  // In and Out log the access, then defer to the fake, so the CMOS contents still answer.
  uint8_t In(uint16_t port) override {
    trace.push_back("in " + std::to_string(port));
    return FakeMachine::In(port);
  }
  void Out(uint16_t port, uint8_t value) override {
    trace.push_back("out " + std::to_string(port) + "=" + std::to_string(value));
    FakeMachine::Out(port, value);
  }
  // These only log; the test needs their order, not their effect.
  void DisableInterrupts() override { trace.push_back("cli"); }
  void EnableInterrupts() override { trace.push_back("sti"); }
  std::vector<std::string> trace;
};

TEST(CmosReadTest, IndexAndDataWithInterruptsOff) {
  TracingMachine fake;
  fake.cmos[0x15] = 0x80;
  EXPECT_EQ(CmosRead(fake, 0x15), 0x80);
  // Index 21 (0x15) goes out on port 112 and the value comes in on port 113. Both happen between
  // cli and sti, so no interrupt falls between selecting the register and reading it.
  const std::vector<std::string> expected = {"cli", "out 112=21", "in 113", "sti"};
  EXPECT_EQ(fake.trace, expected);
}

TEST(ExtendedKTest, CmosWordUnsigned) {
  struct Case {
    uint8_t low;
    uint8_t high;
    uint16_t kilobytes;
  };
  // Each case is low byte then high byte: 0x3C00 is 15360, 0xFFFF stays 65535 rather than going
  // negative, and 0x0180 is 384.
  const Case cases[] = {
      {0x00, 0x3C, 15360}, {0xFF, 0xFF, 65535}, {0x00, 0x00, 0}, {0x80, 0x01, 384}};
  const auto bytes = [](const Case& c) {
    // Failure messages show the pair high byte first, as the word reads.
    return testing::Message() << std::hex << std::showbase << int(c.high) << " " << int(c.low);
  };
  for (const Case& c : EachCase(cases, bytes)) {
    platform::FakeMachine fake;
    fake.cmos[0x17] = c.low;
    fake.cmos[0x18] = c.high;
    // ExtendedK reads the low byte from register 0x17 and the high byte from 0x18, and must agree
    // with CmosWord on the same pair.
    EXPECT_EQ(ExtendedK(fake), c.kilobytes);
    EXPECT_EQ(CmosWord(c.low, c.high), c.kilobytes);
  }
}

}  // namespace
}  // namespace okapi::probes

namespace okapi::probes {
namespace {

TEST(ConventionalKForTest, CmosFromThe286OnElseTheBiosWord) {
  // The arguments are CPU type, CMOS size and BIOS size. The 8086 gets the BIOS word; 286 and
  // later get the CMOS word as it stands, even 65535.
  EXPECT_EQ(ConventionalKFor(86, 640, 512), 512);
  EXPECT_EQ(ConventionalKFor(286, 640, 512), 640);
  EXPECT_EQ(ConventionalKFor(386, 639, 512), 639);
  EXPECT_EQ(ConventionalKFor(486, 65535, 640), 65535);
}

TEST(AvailableKFromTest, FreeKilobytesPlus132NeverAboveConventional) {
  struct Case {
    uint32_t free_bytes;
    uint16_t conventional_k;
    int32_t available_k;
  };
  // The result is whole kilobytes of free bytes plus 132, capped at the conventional size. 439 *
  // 1024 gives 439 + 132 = 571, and 1023 more bytes still give 571. 0 gives 132. 600 K gives 732,
  // capped to 640. 0xFFFFFFFF is capped too. A 100 K conventional size caps even the bare 132.
  const Case cases[] = {
      {439 * 1024, 640, 571}, {439 * 1024 + 1023, 640, 571}, {0, 640, 132},
      {600 * 1024, 640, 640}, {0xFFFFFFFF, 640, 640},        {0, 100, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AvailableKFrom(c.free_bytes, c.conventional_k), c.available_k) << c.free_bytes;
  }
}

}  // namespace
}  // namespace okapi::probes

namespace okapi::probes {
namespace {

using platform::FakeMachine;
using test_support::EachCase;

TEST(ConventionalKTest, CmosFromThe286OnElseTheBiosWord) {
  struct Case {
    platform::CpuGeneration generation;
    uint16_t conventional_k;
  };
  const Case cases[] = {{platform::CpuGeneration::k8086, 512},
                        {platform::CpuGeneration::k286, 639},
                        {platform::CpuGeneration::k486, 639}};
  for (const Case& c : EachCase(cases, &Case::generation)) {
    FakeMachine fake;
    fake.processor.generation = c.generation;
    // CMOS says 639 and the BIOS word says 512, so the value returned shows which source was used.
    fake.cmos.SetWord(0x15, 639);
    fake.memory.PokeWord(0x40, 0x13, 512);
    EXPECT_EQ(ConventionalK(fake), c.conventional_k);
  }
}

TEST(AvailableKTest, FollowsTheProgramsOwnBuffers) {
  FakeMachine fake;
  EXPECT_EQ(AvailableK(fake), 571);  // 640 KB less 201 KB resident, plus 132
  // Holding 10 K of the fake's free memory lowers the figure by 10.
  fake.conventional.Hold(10 * 1024);
  EXPECT_EQ(AvailableK(fake), 561);
  fake.conventional.Release(10 * 1024);
  EXPECT_EQ(AvailableK(fake), 571);
  // Holding more than is free leaves no free bytes, so only the 132 remains.
  fake.conventional.Hold(1000 * 1024);
  EXPECT_EQ(AvailableK(fake), 132);
  // Never above the conventional memory there is.
  fake.conventional.Release(2000 * 1024);
  // With the CMOS size set to 256, the result is capped there.
  fake.cmos.SetWord(0x15, 256);
  EXPECT_EQ(AvailableK(fake), 256);
}

class ExpandedMemoryTest : public testing::Test {
 protected:
  FakeMachine fake;
  // Settings made on fake.ems before the first probe call are what the probes see.
  MemoryProbes probes{fake};
};

TEST_F(ExpandedMemoryTest, ManagerWithPageFrame) {
  fake.ems.version_bcd = 0x32;
  fake.ems.total_pages = 64;
  fake.ems.free_pages = 20;
  EXPECT_NE(probes.EmsPresent(), 0);
  // EmsPresent stores the frame segment in EmsPageFrame.
  EXPECT_EQ(probes.EmsPageFrame, 0xD000);
  EXPECT_EQ(probes.EmsVersion(), 320);
  EXPECT_EQ(probes.EmsTotalPages(), 64);
  EXPECT_EQ(probes.EmsFreePages(), 20);
  EXPECT_EQ(probes.EmsStatus, 0);
  // Once the page frame is known the manager is not looked for again.
  fake.memory.Poke(0xC900, 0x000A, 'X');
  EXPECT_EQ(probes.EmsPresent(), -1);
}

TEST_F(ExpandedMemoryTest, NoManagerWhenTheDeviceNameDiffers) {
  // One character of the device name the probe compares is changed, so no manager is recognised.
  fake.memory.Poke(0xC900, 0x000A + 7, '1');
  EXPECT_EQ(probes.EmsPresent(), 0);
  EXPECT_EQ(probes.EmsVersion(), 0);
  // An EmsStatus of 1 marks that no manager answered.
  EXPECT_EQ(probes.EmsStatus, 1);
  EXPECT_EQ(probes.EmsTotalPages(), 0);
}

TEST_F(ExpandedMemoryTest, ManagerWithoutPageFrame) {
  // The fake fails the page-frame request with 0x80. The manager is still reported present, with
  // EmsStatus holding that code and EmsPageFrame left at 0.
  fake.ems.frame_status = 0x80;
  EXPECT_NE(probes.EmsPresent(), 0);
  EXPECT_EQ(probes.EmsStatus, 0x80);
  EXPECT_EQ(probes.EmsPageFrame, 0);
  // Later questions without a frame answer 0 and set EmsStatus to 1.
  EXPECT_EQ(probes.EmsVersion(), 0);
  EXPECT_EQ(probes.EmsFreePages(), 0);
  EXPECT_EQ(probes.EmsStatus, 1);
}

class XmsTest : public testing::Test {
 protected:
  FakeMachine fake;
  MemoryProbes probes{fake};
};

TEST_F(XmsTest, AbsentDriverIsAskedAgainAndLeavesTheRecordAlone) {
  fake.xms.installed = false;
  // An absent driver is not remembered, so XmsPresent asks again on the next call.
  EXPECT_EQ(probes.XmsPresent(), 0);
  XmsRecord record;
  record.XmsVersion = 1234;
  // With no driver, XmsInfo leaves the record untouched and sets XmsLastError to 1.
  probes.XmsInfo(record);
  EXPECT_EQ(record.XmsVersion, 1234);
  EXPECT_EQ(probes.XmsLastError, 1);
  fake.xms.installed = true;
  EXPECT_EQ(probes.XmsPresent(), -1);
  // Found once, kept for the run.
  fake.xms.installed = false;
  EXPECT_EQ(probes.XmsPresent(), -1);
}

TEST_F(XmsTest, InfoFillsTheEightWordsAndHoldsNoBlock) {
  struct Case {
    uint16_t version;
    uint16_t revision;
    uint64_t free_k;
    bool hma_free;
    uint16_t umb_paragraphs;
    XmsRecord expected;
  };
  // TotalFreeK and LargestFreeK follow free_k. HmaAvailable is -1 when the HMA is free.
  // LargestUmbBytes is paragraphs * 16, so 0x0100 gives 4096. FreeHandles is the fake's count of
  // 32.
  const Case cases[] = {
      {0x0300, 0x0302, 15296, true, 0x0100, {300, 302, 32, 15296, 15296, -1, 4096}},
      {0x0200, 0x0277, 1024, false, 0, {200, 277, 32, 1024, 1024, 0, 0}},
      // The 16-bit fields stop at 65535 and stay unsigned.
      {0x0300, 0x0300, 4000000, true, 0, {300, 300, 32, 65535, 65535, -1, 0}},
  };
  for (const Case& c : EachCase(cases, &Case::free_k)) {
    FakeMachine machine;
    machine.xms.version = c.version;
    machine.xms.revision = c.revision;
    machine.xms.free_k = c.free_k;
    machine.xms.hma_free = c.hma_free;
    machine.xms.umb_paragraphs = c.umb_paragraphs;
    // XmsPresent is remembered once found, so each case needs its own machine and probes.
    MemoryProbes memory(machine);
    ASSERT_EQ(memory.XmsPresent(), -1);
    XmsRecord record;
    memory.XmsInfo(record);
    EXPECT_EQ(record.XmsVersion, c.expected.XmsVersion);
    EXPECT_EQ(record.DriverRevision, c.expected.DriverRevision);
    EXPECT_EQ(record.FreeHandles, c.expected.FreeHandles);
    EXPECT_EQ(record.TotalFreeK, c.expected.TotalFreeK);
    EXPECT_EQ(record.LargestFreeK, c.expected.LargestFreeK);
    EXPECT_EQ(record.HmaAvailable, c.expected.HmaAvailable);
    EXPECT_EQ(record.LargestUmbBytes, c.expected.LargestUmbBytes);
    // The test block and the high memory area were given back.
    EXPECT_EQ(machine.xms.HandlesInUse(), 0u);
    // Asking for the HMA now answers 1 whenever it was free, which shows the probe gave it back.
    EXPECT_EQ(machine.xms.Call(0x01, 0xFFFF).ax, c.hma_free ? 1 : 0);
    // No handle remains recorded in the table.
    for (uint16_t handle : memory.XmsHandleTable) EXPECT_EQ(handle, 0);
  }
}

TEST_F(XmsTest, TestBlockThatCannotBeHadIsNoted) {
  // With no free memory, the test block cannot be allocated.
  fake.xms.free_k = 0;
  ASSERT_EQ(probes.XmsPresent(), -1);
  XmsRecord record;
  probes.XmsInfo(record);
  // The recorded error is kInvalidHandle, and the figures that depend on the block stay 0.
  EXPECT_EQ(probes.XmsLastError, platform::XmsDriver::kInvalidHandle);
  EXPECT_EQ(record.FreeHandles, 0);
  EXPECT_EQ(record.LargestFreeK, 0);
  EXPECT_EQ(fake.xms.HandlesInUse(), 0u);
}

TEST(XmsExitCleanupTest, BlocksStillHeldAreFreedWhenTheProbesGo) {
  FakeMachine fake;
  {
    MemoryProbes probes(fake);
    ASSERT_EQ(probes.XmsPresent(), -1);
    // Function 0x09 allocates a 16 K block and returns its handle in DX. Using slot 5 after slot 0
    // shows the destructor walks the whole table, not just up to the first empty slot.
    probes.XmsHandleTable[0] = fake.xms.Call(0x09, 16).dx;
    probes.XmsHandleTable[5] = fake.xms.Call(0x09, 16).dx;
    ASSERT_EQ(fake.xms.HandlesInUse(), 2u);
  }
  EXPECT_EQ(fake.xms.HandlesInUse(), 0u);
}

}  // namespace
}  // namespace okapi::probes
