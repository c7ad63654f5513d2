#include "probes/processor.h"

#include <gtest/gtest.h>

namespace okapi::probes {
namespace {

TEST(CpuTypeFromFlagsTest, GenerationFromTheFlagsAnswers) {
  struct Case {
    uint16_t after_clearing;
    uint16_t after_setting;
    bool alignment_flips;
    int16_t cpu_type;
    const char* text;
  };
  const Case cases[] = {
      {0xF002, 0xF002, false, 86, "8086"},  // 8086/8088: bits 12-15 stay set
      {0xF246, 0xF246, true, 86, "8086"},
      {0x0002, 0x0002, false, 286, "80286"},  // 286 in real mode: they stay clear
      {0x0002, 0x7002, false, 386, "80386"},  // 386: bits settable, AC not
      {0x0002, 0x7002, true, 486, "80486"},   // 486 and later
      {0x0002, 0x3002, true, 486, "80486"},
  };
  for (const Case& c : cases) {
    const int16_t cpu = CpuTypeFromFlags(c.after_clearing, c.after_setting, c.alignment_flips);
    EXPECT_EQ(cpu, c.cpu_type) << std::hex << c.after_clearing << " " << c.after_setting;
    EXPECT_EQ(CpuTypeText(cpu), c.text);
  }
}

}  // namespace
}  // namespace okapi::probes
