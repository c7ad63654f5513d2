#include "probes/memory_probes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"

namespace okapi::probes {
namespace {

TEST(VersionNumberTest, BcdVersionsAsMajorTimesHundredPlusMinor) {
  EXPECT_EQ(XmsVersionNumber(0x0300), 300);
  EXPECT_EQ(XmsVersionNumber(0x0200), 200);
  EXPECT_EQ(XmsVersionNumber(0x0302), 302);
  EXPECT_EQ(XmsVersionNumber(0x0277), 277);
  EXPECT_EQ(XmsVersionNumber(0x0395), 395);
  EXPECT_EQ(EmsVersionNumber(0x40), 400);
  EXPECT_EQ(EmsVersionNumber(0x32), 320);
}

// Records the order of port accesses and of the interrupt flag.
class TracingMachine : public platform::FakeMachine {
 public:
  uint8_t In(uint16_t port) override {
    trace.push_back("in " + std::to_string(port));
    return FakeMachine::In(port);
  }
  void Out(uint16_t port, uint8_t value) override {
    trace.push_back("out " + std::to_string(port) + "=" + std::to_string(value));
    FakeMachine::Out(port, value);
  }
  void DisableInterrupts() override { trace.push_back("cli"); }
  void EnableInterrupts() override { trace.push_back("sti"); }
  std::vector<std::string> trace;
};

TEST(CmosReadTest, IndexAndDataWithInterruptsOff) {
  TracingMachine fake;
  fake.cmos[0x15] = 0x80;
  EXPECT_EQ(CmosRead(fake, 0x15), 0x80);
  const std::vector<std::string> expected = {"cli", "out 112=21", "in 113", "sti"};
  EXPECT_EQ(fake.trace, expected);
}

TEST(ExtendedKTest, CmosWordUnsigned) {
  struct Case {
    uint8_t low;
    uint8_t high;
    uint16_t kilobytes;
  };
  const Case cases[] = {
      {0x00, 0x3C, 15360}, {0xFF, 0xFF, 65535}, {0x00, 0x00, 0}, {0x80, 0x01, 384}};
  for (const Case& c : cases) {
    platform::FakeMachine fake;
    fake.cmos[0x17] = c.low;
    fake.cmos[0x18] = c.high;
    EXPECT_EQ(ExtendedK(fake), c.kilobytes);
    EXPECT_EQ(CmosWord(c.low, c.high), c.kilobytes);
  }
}

}  // namespace
}  // namespace okapi::probes

namespace okapi::probes {
namespace {

TEST(ConventionalKForTest, CmosFromThe286OnElseTheBiosWord) {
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
