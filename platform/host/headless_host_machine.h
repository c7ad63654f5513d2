// The stand-in PC on the real host without a terminal: the host's facts, clock and DOS (drive C:
// is a folder of the host, the working directory unless another is chosen), with no screen,
// keyboard or mouse input. Video memory is kept but shown nowhere, so a program can draw into it
// and read it back. HostMachine adds the terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/drive_folder.h"
#include "platform/host/host_clock.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_facts_reader.h"
#include "platform/host/terminal_traits.h"
#include "platform/machine.h"

namespace okapi::platform::host {

// The DOS the host answers as.
constexpr DosVersionRegs kDosVersion{5, 0};

// The display adapter the terminal stands in for: a colour VGA, or the same VGA driving a
// monochrome monitor when the terminal shows no colours.
AdapterConfig AdapterFor(const TerminalTraits& traits);

class HeadlessHostMachine : public Machine {
 public:
  // Boots as a PC with this display adapter (and a mouse driver when `mouse`), the facts read
  // from `facts`, and drive C: the host folder `drive_folder` (see ChooseDriveFolder).
  explicit HeadlessHostMachine(std::shared_ptr<FactSource> facts = MakeLinuxFactSource(),
                               const AdapterConfig& adapter = {}, bool mouse = true,
                               std::string drive_folder = WorkingDirectory());

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  DosDate GetDate() override { return clock_.Now().date; }
  DosTime GetTime() override { return clock_.Now().time; }
  DosVersionRegs GetVersion() override { return kDosVersion; }
  // Drive C: is the folder given at construction.
  HostDos& dos() override { return dos_; }
  // Only the clock moves on: there is no input to take and no screen to show.
  void ServiceInterrupts() override { UpdateClock(); }

 protected:
  CriticalAction DosCriticalPrompt(const CriticalError&) override { return kFail; }
  // A wait has no input to end it: the time passes in full.
  uint64_t WaitClockMicros() override { return HostClock::MonotonicMicros(); }
  bool ServiceForWait() override;
  uint64_t MicrosUntilTick() override { return static_cast<uint64_t>(micros_to_tick_); }
  void SleepForInput(uint64_t micros) override;
  // Milliseconds to sleep for `micros`, rounded up so that the time has passed on waking.
  static int SleepMs(uint64_t micros);
  // Brings the tick counter and the midnight flag up to the host's clock.
  void UpdateClock();

  HostClock clock_;
  int64_t micros_to_tick_ = 0;   // until the next timer tick, as of the last UpdateClock
  int64_t micros_to_tenth_ = 0;  // until the next tenth of a second, likewise
  uint8_t speaker_gate_ = 0;     // port 61h as last written

 private:
  HostDos dos_;
  int32_t day_ = -1;
  uint8_t retrace_ = 0;
};

}  // namespace okapi::platform::host
