/*
 * Builds the PC that runs without a terminal and answers its port reads and writes and its waits.
 * The constructor puts the display adapter in place before booting, then boots the hardware from
 * the gathered host facts and hooks the printer status to the same fact source. Every service call
 * and every wait goes through UpdateClock. UpdateClock copies the host's local time into the BIOS
 * tick counter and raises the midnight flag when the day changes. It also records how long remains
 * until the next tick and the next tenth of a second, for the waiting code.
 */
#include "platform/host/headless_host_machine.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/bios_data_area.h"
#include "platform/pc_hardware.h"

namespace okapi::platform::host {

namespace {

// Linear address of the start of the BIOS data area; the tick counter and the midnight flag are
// offsets from it.
constexpr uint32_t kBda = Linear(bda::kSegment, 0);

}  // namespace

AdapterConfig AdapterFor(const TerminalTraits& traits) {
  AdapterConfig config;  // a VGA with a colour monitor and 256 KB
  if (!traits.colour) {  // the same VGA driving a monochrome monitor
    config.crtc_low = hw::kMonoCrtcLow;
    config.dcc_active = 0x07;
    config.ega_mono = 1;
  }
  return config;
}

HeadlessHostMachine::HeadlessHostMachine(std::shared_ptr<FactSource> facts,
                                         const AdapterConfig& adapter, bool mouse,
                                         std::string drive_folder)
    : dos_(*this, {.folder = drive_folder}) {
  video.config = adapter;
  Boot(mouse);
  BootHardware(GatherHostFacts(facts, drive_folder));
  // The status is read from the fact source each time it is asked for; the lambda holds its own
  // shared_ptr, so the source stays alive after the constructor returns.
  printer.read_status = [facts](int port) { return ReadPrinterStatus(facts, port); };
  // Primes the tick counter and both countdowns before the first wait; day_ is still -1 here, so
  // no midnight flag is raised.
  UpdateClock();
}

uint8_t HeadlessHostMachine::In(uint16_t port) {
  // Each read of the colour status port flips the retrace bit, so a program polling for retrace to
  // begin or end sees it change on the next read instead of spinning.
  if (port == hw::kCgaStatusPort) return retrace_ ^= hw::kRetraceBit;
  if (port == hw::kMonoStatusPort) return 0x00;  // bit 7 never moves: no Hercules card
  if (port == hw::kCmosData) return cmos.Read();
  if (port == hw::kSpeakerGatePort) return speaker_gate_;
  // Any other port reads as all ones.
  return 0xFF;
}

void HeadlessHostMachine::Out(uint16_t port, uint8_t value) {
  // Writes to any other port are dropped.
  if (port == hw::kCmosSelect) cmos.Select(value);
  if (port == hw::kCmosData) cmos.Write(value);
  if (port == hw::kSpeakerGatePort) speaker_gate_ = value;
}

bool HeadlessHostMachine::ServiceForWait() {
  UpdateClock();
  return false;
}

void HeadlessHostMachine::SleepForInput(uint64_t micros) {
  // A poll on no descriptors is only a timed sleep.
  poll(nullptr, 0, SleepMs(micros));
}

int HeadlessHostMachine::SleepMs(uint64_t micros) {
  // Example: 1500 micros gives 2 ms, 1000 gives 1 and 0 gives 0; large values stop at INT_MAX, so
  // the timeout handed to poll is never negative.
  return static_cast<int>(std::min<uint64_t>((micros + 999) / 1000, INT_MAX));
}

void HeadlessHostMachine::UpdateClock() {
  const LocalTime now = clock_.Now();
  memory.SetDword(kBda + bda::kTicks, TicksAtMicros(now.micros_since_midnight));
  // The flag is raised only on a change after the first reading, and it is never cleared here.
  if (day_ >= 0 && now.day != day_) memory.Byte(kBda + bda::kMidnight) = 1;
  day_ = now.day;
  micros_to_tick_ = MicrosToNextTick(now.micros_since_midnight);
  micros_to_tenth_ = MicrosToNextTenth(now.micros_since_midnight);
}

}  // namespace okapi::platform::host
