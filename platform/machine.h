// The stand-in PC that everything above the platform layer runs on. The memory image, the video
// BIOS, the keyboard BIOS and the mouse driver behave the same on every machine; what differs
// between the real host (terminal, host clock) and the scriptable fake for tests are the virtual
// members: I/O ports, DOS answers and the "interrupts" that bring in input and time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/cmos.h"
#include "platform/conventional_memory.h"
#include "platform/disk_bios.h"
#include "platform/expanded_memory.h"
#include "platform/host_facts.h"
#include "platform/keyboard_bios.h"
#include "platform/memory.h"
#include "platform/mouse_driver.h"
#include "platform/printer_bios.h"
#include "platform/processor.h"
#include "platform/string_space.h"
#include "platform/video_bios.h"
#include "platform/xms_driver.h"

namespace okapi::platform {

class Dos;

struct DosDate {  // INT 21h AH=2Ah
  uint16_t cx_year;
  uint8_t dh_month;
  uint8_t dl_day;
  uint8_t al_weekday;
};

struct DosTime {  // INT 21h AH=2Ch
  uint8_t ch_hour;
  uint8_t cl_minute;
  uint8_t dh_second;
  uint8_t dl_hundredths;
};

struct DosVersionRegs {  // INT 21h AH=30h
  uint8_t al_major;
  uint8_t ah_minor;
};

// What DOS hands an INT 24h handler, and the handler's answer.
struct CriticalError {
  uint8_t ah_info = 0;    // bit 7 clear: disk error; bits 1-2: area; bit 0: writing
  uint8_t al_drive = 0;   // 0 = A
  uint16_t di_error = 0;  // low byte: 0 write protect, 2 not ready, ...
};
enum CriticalAction : uint8_t { kIgnore = 0, kRetry = 1, kAbort = 2, kFail = 3 };

class Machine {
 public:
  // Where the machine's own routines sit: DOS's default INT 24h handler and the BIOS's
  // do-nothing interrupt return that empty vectors point to.
  static constexpr FarPtr kDosCriticalHandler{0x0070, 0x0100};
  static constexpr FarPtr kBiosIret{0xF000, 0xFF53};
  static constexpr FarPtr kMouseDriverEntry{0xC800, 0x0010};

  Machine();
  virtual ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Memory memory;
  VideoBios video{memory};
  KeyboardBios keyboard{memory};
  MouseDriver mouse;
  StringSpace strings;  // free string space and array memory

  // The rest of the BIOS, the hardware and the memory drivers, set up from the machine's facts
  // at boot (BootHardware).
  Cmos cmos;                        // ports 70h and 71h
  DiskBios disk;                    // INT 13h
  PrinterBios printer;              // INT 17h
  Processor processor;              // the flags register
  ExpandedMemory ems;               // INT 67h
  XmsDriver xms;                    // INT 2Fh and the driver entry
  ConventionalMemory conventional;  // free for the program's own allocations
  uint16_t GetEquipment();          // INT 11h
  uint16_t GetMemorySize();         // INT 12h, KB
  const HostFacts& facts() const { return facts_; }

  // I/O ports and the interrupt flag.
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
  virtual void DisableInterrupts() {}
  virtual void EnableInterrupts() {}

  // DOS, INT 21h.
  virtual DosDate GetDate() = 0;                   // 2Ah
  virtual DosTime GetTime() = 0;                   // 2Ch
  virtual DosVersionRegs GetVersion() = 0;         // 30h
  FarPtr GetVector(uint8_t number);                // 35h
  void SetVector(uint8_t number, FarPtr address);  // 25h
  // Drives, files, the environment and the command processor (platform/dos.h).
  virtual Dos& dos() = 0;

  // Lets the machine's interrupts run: keyboard and mouse input arrive, the tick counter moves
  // on, and the display shows video memory. Runs on its own whenever a program reads the
  // keyboard or timer bytes of the BIOS data area, and from every keyboard or mouse call.
  virtual void ServiceInterrupts() = 0;
  // A program is about to read an input byte of the BIOS data area (keyboard flags, buffer or
  // ticks) at this linear address. By default the interrupts run first.
  virtual void OnInputRead(uint32_t linear);

  // INT 15h AH=86h, the BIOS wait: `micros` microseconds (CX:DX) pass while the interrupts run.
  // On this machine input ends the wait at once, so a loop with nothing to do until its next
  // deadline or the user's next key or mouse move waits here instead of polling: the wait ends
  // when input waits for the program (a key, the keyboard flags, the mouse; the program's next
  // poll takes it, just where a loop polling all the while would have), and, for a program that
  // has read the tick count since its last wait, when the count moves on, so that a loop
  // counting ticks keeps its pace.
  void BiosWait(uint32_t micros);
  // The longest wait: about 71 minutes, for a loop that waits for input alone.
  static constexpr uint32_t kWaitForInput = UINT32_MAX;

  // A program's own interrupt handler lives at a far address; the machine calls it when its
  // vector points there. The critical-error handler is the only one this system installs.
  using CriticalHandler = std::function<CriticalAction(const CriticalError&)>;
  void InstallRoutine(FarPtr address, CriticalHandler handler);
  void RemoveRoutine(FarPtr address);
  // A device failed inside a DOS request: DOS calls whatever INT 24h points at.
  CriticalAction RaiseCriticalError(const CriticalError& error);

 protected:
  // Puts the BIOS data area, interrupt vectors, video, keyboard and mouse in their power-on
  // state. Call after the configuration (adapter, mouse) is settled.
  void Boot(bool mouse_installed);
  // Writes the facts into the BIOS data area, CMOS and ROM and sets up the services above from
  // them. Call after Boot.
  void BootHardware(const HostFacts& facts);
  // DOS's own answer to a critical error when no program handler is installed: on a PC it
  // prompts "Abort, Retry, Fail?"; each machine decides what stands in for the prompt.
  virtual CriticalAction DosCriticalPrompt(const CriticalError& error) = 0;

  // The parts of BiosWait, each machine in its own time. A monotonic clock in microseconds.
  virtual uint64_t WaitClockMicros() = 0;
  // Runs the interrupts once for the wait, taking input in but leaving it to the program's next
  // poll to pass on; true when input waits for the program (in the BIOS keyboard buffer, or
  // queued in the machine).
  virtual bool ServiceForWait() = 0;
  // Microseconds until the tick count moves on by itself; UINT64_MAX when it never does.
  virtual uint64_t MicrosUntilTick() = 0;
  // Sleeps until input arrives or `micros` have passed.
  virtual void SleepForInput(uint64_t micros) = 0;
  // The program has read the tick count or the midnight flag since its last wait.
  bool ticks_read() const { return ticks_read_; }
  void ForgetTicksRead() { ticks_read_ = false; }

 private:
  std::map<uint32_t, CriticalHandler> routines_;
  HostFacts facts_;
  bool ticks_read_ = false;
};

}  // namespace okapi::platform
