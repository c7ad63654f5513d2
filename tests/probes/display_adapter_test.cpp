/*
 * Tests the DisplayAdapter probe on a FakeMachine. Each table case sets the adapter config,
 * reboots the fake so its video BIOS starts from that config, and may script port 0x3BA to imitate
 * a Hercules card. It then checks the type code, the video segment, the retrace port and the EGA
 * memory code. Further tests count port reads, show that AdapterType caches its answer while
 * EgaMemoryCode asks the BIOS each time, and pin the monitor type numbers.
 */
#include "probes/display_adapter.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_machine.h"

namespace okapi::probes {
namespace {

using platform::AdapterConfig;
using platform::FakeMachine;

// Cases that expect this value show that the probe left RetracePort alone; the 0x3DA and 0 cases
// show where it writes the port.
constexpr uint16_t kUntouched = 0x1234;  // RetracePort before the probe, to see it left alone

struct AdapterCase {
  const char* name;
  AdapterConfig config;
  bool hercules_toggles;
  int16_t type;
  uint16_t segment;
  uint16_t retrace_port;
  int16_t ega_memory_code;
};

// The often-defaulted EGA fields come last here. The brace list follows AdapterConfig's field
// order, so memory moves ahead of ega_mono and switches.
AdapterConfig Config(uint8_t crtc, bool dcc, uint8_t dcc_code, bool ega, uint8_t ega_mono = 0,
                     uint8_t switches = 0x09, uint8_t memory = 3) {
  return {crtc, dcc, dcc_code, ega, memory, ega_mono, switches};
}

// The EGA memory code is the config's memory value plus one when an EGA BIOS is present, and 0
// otherwise: memory 3 gives 4, 1 gives 2, 0 gives 1.
const AdapterCase kAdapterCases[] = {
    // A Hercules card is settled before any BIOS call: the VGA answers here would give code 6.
    {"HerculesToggling", Config(0xB4, true, 8, true), true, 2, 0xB000, kUntouched, 4},
    {"MonochromeSteady", Config(0xB4, false, 0, false), false, 1, 0xB000, kUntouched, 0},
    {"VgaCode7ColourController", Config(0xD4, true, 7, true), false, 11, 0xB800, kUntouched, 4},
    {"VgaCode7MonoController", Config(0xB4, true, 7, true), false, 6, 0xB000, kUntouched, 4},
    {"VgaCode8MonoController", Config(0xB4, true, 8, true), false, 6, 0xB000, kUntouched, 4},
    {"VgaColour", Config(0xD4, true, 8, true), false, 7, 0xB800, kUntouched, 4},
    {"EgaColour", Config(0xD4, false, 0, true, 0, 0x09, 1), false, 5, 0xB800, kUntouched, 2},
    {"EgaMonoMode", Config(0xD4, false, 0, true, 1, 0x09, 0), false, 4, 0xB800, kUntouched, 1},
    // A display combination code of its own kind goes on to the EGA information.
    {"OtherDisplayCodeThenEga", Config(0xD4, true, 4, true, 0, 0x08), false, 5, 0xB800, kUntouched,
     4},
    {"EgaCgaMonitor", Config(0xD4, false, 0, true, 0, 0x06), false, 10, 0xB800, kUntouched, 4},
    {"EgaSwitches6MonoModeMonoController", Config(0xB4, false, 0, true, 1, 0x06), false, 1, 0xB000,
     kUntouched, 4},
    {"EgaSwitches6MonoModeColourController", Config(0xD4, false, 0, true, 1, 0x0E), false, 3,
     0xB800, 0x3DA, 4},
    {"McgaMono", Config(0xD4, true, 0x0B, false), false, 8, 0xB800, 0, 0},
    {"McgaColour", Config(0xD4, true, 0x0C, false), false, 9, 0xB800, 0, 0},
    {"PlainCga", Config(0xD4, false, 0, false), false, 3, 0xB800, 0x3DA, 0},
};

class AdapterDecision : public testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterDecision, GivesCodeSegmentAndRetracePort) {
  const AdapterCase& c = GetParam();
  FakeMachine fake;
  fake.video.config = c.config;
  fake.Reboot();
  if (c.hercules_toggles) {
    // The lambda receives the number of earlier reads, so bit 7 first reads as set on the eighth
    // read.
    fake.port_answers[0x3BA] = [](uint64_t reads) -> uint8_t { return reads >= 7 ? 0x80 : 0x00; };
  }
  DisplayAdapter adapter(fake);
  adapter.RetracePort = kUntouched;

  EXPECT_EQ(adapter.AdapterType(), c.type);
  EXPECT_EQ(adapter.VideoSegment, c.segment);
  EXPECT_EQ(adapter.RetracePort, c.retrace_port);
  EXPECT_EQ(adapter.EgaMemoryCode(), c.ega_memory_code);
}

INSTANTIATE_TEST_SUITE_P(Table, AdapterDecision, testing::ValuesIn(kAdapterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdapterProbe, HerculesStopsReadingAtTheFirstChange) {
  FakeMachine fake;
  fake.video.config = Config(0xB4, false, 0, false);
  fake.Reboot();
  fake.port_answers[0x3BA] = [](uint64_t reads) -> uint8_t { return reads >= 7 ? 0x80 : 0x7F; };
  DisplayAdapter adapter(fake);
  EXPECT_EQ(adapter.AdapterType(), 2);
  // Seven steady reads, then the eighth shows bit 7 changed and the probe stops there.
  EXPECT_EQ(fake.port_reads[0x3BA], 8u);
}

TEST(AdapterProbe, SteadyMonochromePortIsReadAtMost32769Times) {
  FakeMachine fake;
  fake.video.config = Config(0xB4, false, 0, false);
  fake.Reboot();
  // Only bit 7 counts; the other bits may change.
  fake.port_answers[0x3BA] = [](uint64_t reads) -> uint8_t { return reads & 0x7F; };
  DisplayAdapter adapter(fake);
  EXPECT_EQ(adapter.AdapterType(), 1);
  EXPECT_EQ(fake.port_reads[0x3BA], 32769u);
}

// The default fake is a colour controller with VGA answers (7); the monochrome status port is
// never touched.
TEST(AdapterProbe, ColourControllerNeverReadsTheMonochromePort) {
  FakeMachine fake;
  DisplayAdapter adapter(fake);
  EXPECT_EQ(adapter.AdapterType(), 7);
  EXPECT_EQ(fake.port_reads.count(0x3BA), 0u);
}

TEST(AdapterProbe, SecondCallAnswersFromTheCache) {
  FakeMachine fake;
  fake.video.config = Config(0xD4, false, 0, false);
  fake.Reboot();
  DisplayAdapter adapter(fake);
  ASSERT_EQ(adapter.AdapterType(), 3);

  // The display changes to a monochrome card; the probe does not notice.
  fake.video.config = Config(0xB4, false, 0, false);
  fake.Reboot();
  // Set by hand so the cached call can be seen to leave it alone too.
  adapter.RetracePort = 0x3DA;
  EXPECT_EQ(adapter.AdapterType(), 3);
  EXPECT_EQ(adapter.VideoSegment, 0xB800);
  EXPECT_EQ(adapter.RetracePort, 0x3DA);
  EXPECT_EQ(fake.port_reads.count(0x3BA), 0u);
}

// Memory code 0 becomes 1 and 3 becomes 4. Once the EGA BIOS is gone the answer drops to 0, so
// nothing is cached.
TEST(AdapterProbe, EgaMemoryCodeAsksTheBiosEveryTime) {
  FakeMachine fake;
  DisplayAdapter adapter(fake);
  fake.video.config.ega_memory = 0;
  EXPECT_EQ(adapter.EgaMemoryCode(), 1);
  fake.video.config.ega_memory = 3;
  EXPECT_EQ(adapter.EgaMemoryCode(), 4);
  fake.video.config.ega_bios = false;
  EXPECT_EQ(adapter.EgaMemoryCode(), 0);
}

// The codes stay numbered as stored elsewhere, and only the EGA, VGA and MCGA types (4 to 10)
// have a video memory line.
TEST(MonitorTypes, NumbersAndVideoMemory) {
  EXPECT_EQ(kMonochrome, 1);
  EXPECT_EQ(kIbm8514, 11);
  EXPECT_EQ(kUnprobedColor, 12);
  // Only types 4 to 10 show a video memory line; 0 to 3, 11 and 12 do not.
  for (int16_t type = 0; type <= 12; ++type) {
    EXPECT_EQ(ShowsVideoMemory(type), type >= 4 && type <= 10) << "type " << type;
  }
}

}  // namespace
}  // namespace okapi::probes
