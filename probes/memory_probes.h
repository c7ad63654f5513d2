// Memory figures for the reports: conventional memory (size and free), extended memory as the
// CMOS set-up records it, expanded memory through a LIM manager and extended memory through an
// XMS driver. Absent managers and drivers make their probes answer 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/machine.h"

namespace okapi::probes {

// The first processor generation whose machines keep memory sizes in a CMOS set-up memory.
constexpr int16_t kFirstCpuWithCmos = 286;

// What XmsInfo fills in, in the driver's own 16-bit words (all unsigned but HmaAvailable).
struct XmsRecord {
  uint16_t XmsVersion = 0;      // major x 100 + minor
  uint16_t DriverRevision = 0;  // coded the same way
  uint16_t FreeHandles = 0;     // free handles while the probe holds its test block, plus 1
  uint16_t TotalFreeK = 0;
  uint16_t LargestFreeK = 0;
  int16_t HmaAvailable = 0;  // -1 when the high memory area could be obtained
  uint32_t LargestUmbBytes = 0;
};

// A driver's BCD version word as major x 100 + minor: the high byte a plain number, the low
// byte two BCD digits (0300h gives 300, 0302h gives 302).
uint16_t XmsVersionNumber(uint16_t bcd);
// A LIM version byte in BCD as major x 100 + minor x 10 (40h gives 400, 32h gives 320).
uint16_t EmsVersionNumber(uint8_t bcd);

// Conventional memory in KB: the CMOS figure (15h/16h) on a 286 or later, else the BIOS's
// memory size word (0040:0013), as older machines have no CMOS.
uint16_t ConventionalKFor(int16_t cpu_type, uint16_t cmos_k, uint16_t bios_k);
// The free conventional memory figure: the free bytes in whole KB plus 132, never more than the
// conventional memory there is.
int32_t AvailableKFrom(uint32_t free_bytes, uint16_t conventional_k);

// One CMOS set-up register, read through ports 70h and 71h with interrupts off in between.
uint8_t CmosRead(platform::Machine& machine, uint8_t reg);
// low + 256 x high, unsigned.
uint16_t CmosWord(uint8_t low, uint8_t high);
// Extended memory in KB from CMOS 17h/18h; asked only on a 286 or later.
uint16_t ExtendedK(platform::Machine& machine);

// Conventional memory in KB: CMOS 15h/16h on a 286 or later, else the BIOS data area word.
uint16_t ConventionalK(platform::Machine& machine);
// The free conventional memory figure (AvailableKFrom over the platform's free byte count).
int32_t AvailableK(platform::Machine& machine);

// The expanded memory manager and the XMS driver, found once and kept for the run, and the XMS
// blocks this program holds, given back when the object goes (the exit clean-up).
class MemoryProbes {
 public:
  static constexpr size_t kHandleSlots = 32;

  explicit MemoryProbes(platform::Machine& machine) : machine_(machine) {}
  ~MemoryProbes() { XmsExitCleanup(); }
  MemoryProbes(const MemoryProbes&) = delete;
  MemoryProbes& operator=(const MemoryProbes&) = delete;

  // Nonzero when a manager is installed ("EMMXXXX0" in the header its vector points to); the
  // first call that finds its page frame keeps it.
  int16_t EmsPresent();
  // LIM version as major x 100 + minor x 10, and the total and unallocated 16 KB pages; 0
  // while no page frame is known or when the manager fails the call.
  uint16_t EmsVersion();
  uint16_t EmsTotalPages();
  uint16_t EmsFreePages();

  // -1 when an XMS driver is installed; a found driver is kept for the run.
  int16_t XmsPresent();
  // The driver's figures; without a driver the record stays as it was and XmsLastError is 1.
  void XmsInfo(XmsRecord& record);
  // Frees every block still in the handle table.
  void XmsExitCleanup();

  uint16_t EmsPageFrame = 0;
  uint8_t EmsStatus = 0;
  uint16_t XmsLastError = 0;
  std::array<uint16_t, kHandleSlots> XmsHandleTable{};
  platform::FarPtr xms_entry{};

 private:
  platform::XmsRegs XmsCall(uint8_t function, uint16_t dx = 0);
  void RememberHandle(uint16_t handle);
  void ForgetHandle(uint16_t handle);

  platform::Machine& machine_;
  bool xms_found_ = false;
};

}  // namespace okapi::probes
