/*
 * Reads the machine's memory sizes and talks to the expanded memory manager and the XMS driver
 * through the platform Machine. The free functions read CMOS set-up registers or the BIOS data
 * area word, choosing by the processor generation CpuType reports, and turn driver BCD versions
 * into plain numbers. MemoryProbes keeps what it finds across calls. EmsVersion, EmsTotalPages and
 * EmsFreePages answer 0 until EmsPageFrame is nonzero, which EmsPresent stores, and XmsInfo does
 * nothing until XmsPresent has found the driver. Blocks the probes allocate stay in XmsHandleTable
 * until freed, and the destructor frees any left there.
 */
#include "probes/memory_probes.h"

#include <algorithm>
#include <string_view>

#include "platform/bios_data_area.h"
#include "platform/pc_hardware.h"
#include "probes/processor.h"

namespace okapi::probes {

namespace {

// Added to the free kilobytes in every case.
constexpr int64_t kProgramLoadK = 132;
// The interrupt whose vector locates the expanded memory manager, and the function codes passed to
// machine_.ems.Call; kEmsPageCounts answers both total pages (DX) and free pages (BX).
constexpr uint8_t kEmsVector = 0x67;
constexpr uint8_t kEmsPageFrame = 0x41;
constexpr uint8_t kEmsPageCounts = 0x42;
constexpr uint8_t kEmsGetVersion = 0x46;
// Multiplex codes for the XMS installation check and for fetching the driver entry (ES:BX), then
// the driver function codes XmsCall passes.
constexpr uint16_t kXmsInstallationCheck = 0x4300;
constexpr uint16_t kXmsEntryPoint = 0x4310;
constexpr uint8_t kXmsVersion = 0x00;
constexpr uint8_t kXmsRequestHma = 0x01;
constexpr uint8_t kXmsReleaseHma = 0x02;
constexpr uint8_t kXmsQueryFree = 0x08;
constexpr uint8_t kXmsAllocate = 0x09;
constexpr uint8_t kXmsFree = 0x0A;
constexpr uint8_t kXmsHandleInfo = 0x0E;
constexpr uint8_t kXmsRequestUmb = 0x10;
// Arguments: the whole high memory area, and a UMB request of FFFFh paragraphs whose DX answer
// XmsInfo reads as the largest block.
constexpr uint16_t kWholeHma = 0xFFFF;
constexpr uint16_t kImpossibleUmb = 0xFFFF;
// The XmsLastError value XmsInfo sets when XmsPresent has not found a driver.
constexpr uint16_t kNoDriverError = 1;

// The low byte of BX, where the driver's error code is read from.
uint8_t Bl(uint16_t bx) {
  return static_cast<uint8_t>(bx & 0xFF);
}

}  // namespace

// Example: 0315h gives 3 x 100 + 1 x 10 + 5 = 315.
uint16_t XmsVersionNumber(uint16_t bcd) {
  return static_cast<uint16_t>((bcd >> 8) * 100 + ((bcd >> 4) & 0x0F) * 10 + (bcd & 0x0F));
}

// Example: 41h gives (4 x 10 + 1) x 10 = 410.
uint16_t EmsVersionNumber(uint8_t bcd) {
  return static_cast<uint16_t>(((bcd >> 4) * 10 + (bcd & 0x0F)) * 10);
}

// 286, 386 and 486 are at or above kFirstCpuWithCmos and take cmos_k; 86 takes bios_k.
uint16_t ConventionalKFor(int16_t cpu_type, uint16_t cmos_k, uint16_t bios_k) {
  return cpu_type >= kFirstCpuWithCmos ? cmos_k : bios_k;
}

// Example: 400000 free bytes are 390 whole KB, plus 132 gives 522, under a 640 KB cap; 600000
// bytes give 585 + 132 = 717, capped to 640.
int32_t AvailableKFrom(uint32_t free_bytes, uint16_t conventional_k) {
  const int64_t available = int64_t{free_bytes / 1024} + kProgramLoadK;
  return static_cast<int32_t>(std::min<int64_t>(available, conventional_k));
}

// Interrupts stay off between selecting the register and reading the data port, so no handler can
// reselect a register in between.
uint8_t CmosRead(platform::Machine& machine, uint8_t reg) {
  machine.DisableInterrupts();
  machine.Out(platform::hw::kCmosSelect, reg);
  const uint8_t value = machine.In(platform::hw::kCmosData);
  machine.EnableInterrupts();
  return value;
}

// Example: low 80h, high 02h give 128 + 512 = 640.
uint16_t CmosWord(uint8_t low, uint8_t high) {
  return static_cast<uint16_t>(low + 256 * high);
}

uint16_t ExtendedK(platform::Machine& machine) {
  const uint8_t low = CmosRead(machine, platform::hw::kCmosExtendedLow);
  const uint8_t high = CmosRead(machine, platform::hw::kCmosExtendedHigh);
  return CmosWord(low, high);
}

// CpuType probes the flags afresh on each call.
uint16_t ConventionalK(platform::Machine& machine) {
  const int16_t cpu = CpuType(machine);
  if (cpu >= kFirstCpuWithCmos) {
    const uint8_t low = CmosRead(machine, platform::hw::kCmosBaseLow);
    const uint8_t high = CmosRead(machine, platform::hw::kCmosBaseHigh);
    return CmosWord(low, high);
  }
  return machine.memory.PeekWord(platform::bda::kSegment, platform::bda::kMemorySize);
}

int32_t AvailableK(platform::Machine& machine) {
  return AvailableKFrom(machine.conventional.FreeBytes(), ConventionalK(machine));
}

// Once a page frame is known, answers -1 at once. Otherwise any byte of the device name that
// differs at the vector's segment gives 0. A matching name gives -1 even when the page frame call
// fails; EmsStatus then holds the failing status.
int16_t MemoryProbes::EmsPresent() {
  if (EmsPageFrame != 0) return -1;
  const platform::FarPtr vector = machine_.GetVector(kEmsVector);
  // The manager's device name in its driver header.
  const std::string_view name = platform::ExpandedMemory::kName;
  for (uint16_t i = 0; i < name.size(); ++i) {
    const auto offset = static_cast<uint16_t>(platform::ExpandedMemory::kNameOffset + i);
    if (machine_.memory.Peek(vector.segment, offset) != static_cast<uint8_t>(name[i])) return 0;
  }
  // The frame is stored only on status 0, so a failed call leaves EmsPageFrame at 0 and a later
  // EmsPresent asks again.
  const platform::EmsRegs regs = machine_.ems.Call(kEmsPageFrame);
  EmsStatus = regs.ah_status;
  if (regs.ah_status == 0) EmsPageFrame = regs.bx;
  return -1;
}

uint16_t MemoryProbes::EmsVersion() {
  // Set before the check, so a call without a page frame leaves EmsStatus at 1.
  EmsStatus = 1;
  if (EmsPageFrame == 0) return 0;
  const platform::EmsRegs regs = machine_.ems.Call(kEmsGetVersion);
  EmsStatus = regs.ah_status;
  return regs.ah_status == 0 ? EmsVersionNumber(regs.al) : 0;
}

uint16_t MemoryProbes::EmsTotalPages() {
  EmsStatus = 1;
  if (EmsPageFrame == 0) return 0;
  const platform::EmsRegs regs = machine_.ems.Call(kEmsPageCounts);
  EmsStatus = regs.ah_status;
  return regs.ah_status == 0 ? regs.dx : 0;
}

uint16_t MemoryProbes::EmsFreePages() {
  EmsStatus = 1;
  if (EmsPageFrame == 0) return 0;
  const platform::EmsRegs regs = machine_.ems.Call(kEmsPageCounts);
  EmsStatus = regs.ah_status;
  return regs.ah_status == 0 ? regs.bx : 0;
}

// The driver is asked only until found; the entry point comes from ES:BX of the second multiplex
// call.
int16_t MemoryProbes::XmsPresent() {
  if (xms_found_) return -1;
  if (machine_.xms.Multiplex(kXmsInstallationCheck).al != platform::XmsDriver::kInstalled) return 0;
  xms_entry = machine_.xms.Multiplex(kXmsEntryPoint).es_bx;
  xms_found_ = true;
  return -1;
}

platform::XmsRegs MemoryProbes::XmsCall(uint8_t function, uint16_t dx) {
  return machine_.xms.Call(function, dx);
}

// Each failing driver call writes its BL code to XmsLastError, so a later failure overwrites an
// earlier one.
void MemoryProbes::XmsInfo(XmsRecord& record) {
  if (!xms_found_) {
    XmsLastError = kNoDriverError;
    return;
  }
  const platform::XmsRegs version = XmsCall(kXmsVersion);
  record.XmsVersion = XmsVersionNumber(version.ax);
  record.DriverRevision = XmsVersionNumber(version.bx);

  uint16_t handle = 0;
  // A test block of 1 KB is allocated so the handle-info call can be made on a real handle.
  // RememberHandle records it, so XmsExitCleanup still frees it if the free below fails.
  const platform::XmsRegs block = XmsCall(kXmsAllocate, 1);
  if (block.ax == 1) {
    handle = block.dx;
    RememberHandle(handle);
  } else {
    XmsLastError = Bl(block.bx);
  }
  const platform::XmsRegs info = XmsCall(kXmsHandleInfo, handle);
  if (info.ax == 1) {
    // Example: BL of 5 gives FreeHandles 6.
    record.FreeHandles = static_cast<uint16_t>(Bl(info.bx) + 1);
  } else {
    XmsLastError = Bl(info.bx);
    record.FreeHandles = 0;
  }
  const platform::XmsRegs freed = XmsCall(kXmsFree, handle);
  if (freed.ax == 1) {
    // Forgotten only once the driver confirms the free, so a refused free leaves the handle for
    // XmsExitCleanup.
    ForgetHandle(handle);
  } else {
    XmsLastError = Bl(freed.bx);
  }

  const platform::XmsRegs free_memory = XmsCall(kXmsQueryFree);
  record.TotalFreeK = free_memory.dx;
  record.LargestFreeK = free_memory.ax;

  const platform::XmsRegs hma = XmsCall(kXmsRequestHma, kWholeHma);
  // A granted HMA is released at once, so the probe does not keep it.
  record.HmaAvailable = hma.ax == 1 ? -1 : 0;
  if (hma.ax == 1) XmsCall(kXmsReleaseHma);

  const platform::XmsRegs umb = XmsCall(kXmsRequestUmb, kImpossibleUmb);
  // DX counts 16-byte paragraphs: 0800h gives 2048 x 16 = 32768 bytes; the 32-bit product keeps
  // FFFFh x 16 from wrapping.
  record.LargestUmbBytes = uint32_t{umb.dx} * 16;
}

// Takes the first empty slot; with all kHandleSlots taken, the handle goes unrecorded.
void MemoryProbes::RememberHandle(uint16_t handle) {
  for (uint16_t& slot : XmsHandleTable) {
    if (slot == 0) {
      slot = handle;
      return;
    }
  }
}

// Clears the first matching slot; an unknown handle leaves the table unchanged.
void MemoryProbes::ForgetHandle(uint16_t handle) {
  for (uint16_t& slot : XmsHandleTable) {
    if (slot == handle) {
      slot = 0;
      return;
    }
  }
}

// Each nonzero slot is freed and cleared whatever the driver answers; the destructor runs this.
void MemoryProbes::XmsExitCleanup() {
  for (uint16_t& slot : XmsHandleTable) {
    if (slot == 0) continue;
    XmsCall(kXmsFree, slot);
    slot = 0;
  }
}

}  // namespace okapi::probes
