// A scriptable stand-in PC for tests. Everything a probe or a screen routine can ask is a field a
// test sets: the adapter's answers, port replies, the DOS date, time and version, the tick
// counter, keys, keyboard flags and mouse events. The screen is read back cell by cell.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/fake_dos.h"
#include "platform/machine.h"

namespace okapi::platform {

// One step of scripted input, applied by one ServiceInterrupts call (or by several: `hold`).
struct InputStep {
  std::vector<KeyPair> keys;                // stored in the BIOS keyboard buffer
  std::optional<uint8_t> flags;             // new keyboard flags byte (0040:0017)
  std::optional<std::pair<int, int>> cell;  // pointer moved to this (row, column), 1-based
  std::optional<uint16_t> buttons;          // new button state
  int hold = 1;                             // services this step lasts before the next one

  static InputStep Key(uint8_t ascii, uint8_t scan = 0);
  static InputStep Text(const std::string& text);
  static InputStep Flags(uint8_t flags);
  static InputStep Mouse(int row, int column, uint16_t buttons);
  static InputStep Idle(int services);
};

// Thrown when a test's script has run out and the code under test keeps polling for input.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("input script exhausted; the code kept polling") {}
};

class FakeMachine : public Machine {
 public:
  FakeMachine();

  // Boots again with the current `video.config`, mouse setting, `boot_facts` and the
  // `installed` settings of `ems` and `xms`. Odd answers of the services are set after it.
  void Reboot();
  bool mouse_installed = true;
  // A 386-era AT: 4 MB of memory, one 1.44 MB diskette drive, one printer that is ready, two
  // serial ports, a coprocessor, a BIOS of 04/15/91, drive C: a fixed local disk.
  static HostFacts TypicalFacts();
  HostFacts boot_facts = TypicalFacts();
  // The string and array stores are as small as a DOS program's, so tests reach their limits;
  // a test sets `strings` lower still.
  static constexpr int32_t kStringBytes = 60000;
  static constexpr int32_t kArrayBytes = 300000;

  // Ports: an answer function per port (given how many times it was read before); other ports
  // read FFh. By default 3DAh toggles its retrace bit on every read and 3BAh stays still.
  std::map<uint16_t, std::function<uint8_t(uint64_t reads)>> port_answers;
  std::map<uint16_t, uint64_t> port_reads;
  std::vector<std::pair<uint16_t, uint8_t>> port_writes;
  uint64_t interrupts_disabled = 0;  // times the program turned interrupts off

  DosDate date{1991, 4, 15, 1};
  DosTime time{10, 30, 15, 0};
  DosVersionRegs version{5, 0};
  int critical_prompts = 0;  // times DOS would have shown "Abort, Retry, Fail?"

  // Tick counter: set it with SetTicks; each service adds ticks_per_service.
  uint32_t ticks_per_service = 1;
  void SetTicks(uint32_t ticks);

  // The fake's own monotonic clock for BiosWait, in microseconds: only waits move it on. A wait
  // ends at once when the script's next step brings input; otherwise its whole time passes.
  uint64_t clock_micros = 0;
  std::vector<uint64_t> sleeps;  // each sleep of a wait, in microseconds, as it was asked for

  void Script(std::vector<InputStep> steps);
  void Apply(const InputStep& step);
  bool ScriptDone() const { return script_.empty(); }
  // Services allowed after the script ran out before ScriptExhausted is thrown.
  uint64_t idle_service_limit = 200000;
  uint64_t services = 0;

  // Reading the screen (page 0 of the adapter's text segment unless a page is given).
  uint8_t CharAt(int row, int column, int page = 0);
  uint8_t AttrAt(int row, int column, int page = 0);
  std::string Text(int row, int column, int length, int page = 0);
  std::string RowText(int row, int page = 0);

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;
  void DisableInterrupts() override { ++interrupts_disabled; }
  DosDate GetDate() override { return date; }
  DosTime GetTime() override { return time; }
  DosVersionRegs GetVersion() override { return version; }
  // The in-memory disk, environment and failures a test plays.
  FakeDos& dos() override { return dos_; }
  void ServiceInterrupts() override;

 protected:
  CriticalAction DosCriticalPrompt(const CriticalError& error) override;
  uint64_t WaitClockMicros() override { return clock_micros; }
  bool ServiceForWait() override;
  // The tick count moves on at each service, or never when `ticks_per_service` is 0.
  uint64_t MicrosUntilTick() override { return ticks_per_service > 0 ? 0 : UINT64_MAX; }
  void SleepForInput(uint64_t micros) override;

 private:
  uint32_t CellLinear(int row, int column, int page);
  // The script's next step brings input for the program.
  bool InputComes();

  FakeDos dos_{*this};
  std::deque<InputStep> script_;
  uint64_t idle_services_ = 0;
};

}  // namespace okapi::platform
