#include "probes/display_adapter.h"

#include "platform/bios_data_area.h"
#include "platform/pc_hardware.h"

namespace okapi::probes {

namespace {

using platform::hw::kCgaStatusPort;
using platform::hw::kHerculesToggleBit;
using platform::hw::kMonoStatusPort;
constexpr uint8_t kMonoController = platform::hw::kMonoCrtcLow;
constexpr int kHerculesReads = 32768;
constexpr uint8_t kDccSupported = 0x1A;
constexpr uint8_t kEgaInfoUnanswered = 0x10;  // BL as it went in

}  // namespace

int16_t DisplayAdapter::AdapterType() {
  if (AdapterResult == 0) AdapterResult = Probe();
  return AdapterResult;
}

int16_t DisplayAdapter::Probe() {
  const uint8_t controller =
      machine_.memory.Peek(platform::bda::kSegment, platform::bda::kCrtcPort);
  const bool mono_controller = controller == kMonoController;

  VideoSegment = 0xB800;
  if (mono_controller) {
    VideoSegment = 0xB000;
    // Bit 7 of the monochrome status port toggles with the vertical sync on a Hercules card only.
    const uint8_t first = machine_.In(kMonoStatusPort) & kHerculesToggleBit;
    for (int read = 0; read < kHerculesReads; ++read) {
      if ((machine_.In(kMonoStatusPort) & kHerculesToggleBit) != first) return kHercules;
    }
  }

  // A VGA answers the display combination call and is settled here.
  const auto combination = machine_.video.GetDisplayCombination();
  if (combination.al == kDccSupported) {
    if (combination.bl == 7) return mono_controller ? kVgaMono : kIbm8514;
    if (combination.bl == 8) return mono_controller ? kVgaMono : kVgaColor;
  }

  const auto ega = machine_.video.GetEgaInfo();
  if (ega.bl != kEgaInfoUnanswered) {
    if ((ega.cl & 6) != 6) return ega.bh == 0 ? kEgaColor : kEgaMono;
    if (ega.bh == 0) return kEgaCgaMonitor;
  }

  if (mono_controller) return kMonochrome;

  // An MCGA answers only the display combination call; a CGA answers nothing.
  const auto again = machine_.video.GetDisplayCombination();
  if (again.al == 0) {
    RetracePort = kCgaStatusPort;
    return kCga;
  }
  RetracePort = 0;
  return again.bl == 0x0B ? kMcgaMono : kMcgaColor;
}

int16_t DisplayAdapter::EgaMemoryCode() {
  const auto ega = machine_.video.GetEgaInfo();
  if (ega.bl == kEgaInfoUnanswered) return 0;
  return static_cast<int16_t>(ega.bl + 1);
}

}  // namespace okapi::probes
