/*
 * Tests CPU detection. CpuTypeFromFlags picks the generation from three inputs: the FLAGS word
 * read after trying to clear bits 12-15, the word read after trying to set them, and whether the
 * alignment-check flag could be toggled. CpuType runs that test on the fake processor and must
 * leave both flag registers as it found them.
 */
#include "probes/processor.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::probes {
namespace {

using test_support::EachCase;

TEST(CpuTypeFromFlagsTest, GenerationFromTheFlagsAnswers) {
  struct Case {
    uint16_t after_clearing;
    uint16_t after_setting;
    bool alignment_flips;
    int16_t cpu_type;
    const char* text;
  };
  // A set high nibble after clearing means 86, whatever AC does. A clear nibble in both readings
  // means 286. A settable nibble, even partly as in 0x3002, means 386, or 486 when AC also flips.
  const Case cases[] = {
      {0xF002, 0xF002, false, 86, "8086"},  // 8086/8088: bits 12-15 stay set
      {0xF246, 0xF246, true, 86, "8086"},
      {0x0002, 0x0002, false, 286, "80286"},  // 286 in real mode: they stay clear
      {0x0002, 0x7002, false, 386, "80386"},  // 386: bits settable, AC not
      {0x0002, 0x7002, true, 486, "80486"},   // 486 and later
      {0x0002, 0x3002, true, 486, "80486"},
  };
  const auto flags = [](const Case& c) {
    return testing::Message() << std::hex << std::showbase << c.after_clearing << " "
                              << c.after_setting << " "
                              << (c.alignment_flips ? "AC flips" : "AC stays");
  };
  for (const Case& c : EachCase(cases, flags)) {
    const int16_t cpu = CpuTypeFromFlags(c.after_clearing, c.after_setting, c.alignment_flips);
    EXPECT_EQ(cpu, c.cpu_type);
    EXPECT_EQ(CpuTypeText(cpu), c.text);
  }
}

}  // namespace
}  // namespace okapi::probes

namespace okapi::probes {
namespace {

using test_support::EachCase;

TEST(CpuTypeTest, EachGenerationAndTheFlagsLeftAsTheyWere) {
  struct Case {
    platform::CpuGeneration generation;
    int16_t cpu_type;
  };
  const Case cases[] = {{platform::CpuGeneration::k8086, 86},
                        {platform::CpuGeneration::k286, 286},
                        {platform::CpuGeneration::k386, 386},
                        {platform::CpuGeneration::k486, 486}};
  for (const Case& c : EachCase(cases, &Case::generation)) {
    platform::FakeMachine fake;
    fake.processor.generation = c.generation;
    // A known FLAGS value is set and both registers are snapshotted before detection, so any bit
    // CpuType leaves changed shows in the checks after it.
    fake.processor.SetFlags(0x0246);
    const uint16_t flags = fake.processor.Flags();
    const uint32_t extended = fake.processor.ExtendedFlags();
    EXPECT_EQ(CpuType(fake), c.cpu_type);
    EXPECT_EQ(fake.processor.Flags(), flags);
    EXPECT_EQ(fake.processor.ExtendedFlags(), extended);
  }
}

}  // namespace
}  // namespace okapi::probes
