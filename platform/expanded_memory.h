// INT 67h, a LIM 4.0 expanded memory manager. A program finds it by the device name
// "EMMXXXX0" at offset 000Ah of the segment the INT 67h vector points to; its page frame is at
// segment D000h. The figures are settable so a test can play any manager.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace okapi::platform {

struct EmsRegs {
  uint8_t ah_status;
  uint8_t al;
  uint16_t bx;
  uint16_t dx;
};

class ExpandedMemory {
 public:
  // The driver's header is at the start of the segment, its interrupt entry right after.
  static constexpr FarPtr kEntry{0xC900, 0x0012};
  static constexpr uint16_t kNameOffset = 0x000A;
  static constexpr char kName[] = "EMMXXXX0";
  static constexpr uint16_t kPageFrame = 0xD000;
  static constexpr uint32_t kPageK = 16;
  static constexpr uint16_t kMaxPages = 2048;  // 32 MB, the most LIM 4.0 can map
  static constexpr uint8_t kOk = 0x00;
  static constexpr uint8_t kInvalidFunction = 0x84;

  bool installed = true;
  uint8_t version_bcd = 0x40;  // 4.0
  uint8_t frame_status = kOk;  // the status of 41h; nonzero: no page frame
  uint16_t total_pages = 0;
  uint16_t free_pages = 0;

  // Writes the driver header into the memory image (when installed).
  void Install(Memory& memory) const;
  // Page counts for a machine with this much memory, within the LIM limit.
  void SetPagesFor(uint64_t total_k, uint64_t available_k);

  // INT 67h with AH = function: 40h status, 41h page frame (BX), 42h pages (BX free,
  // DX total), 46h version (AL, BCD). Other functions answer "invalid function".
  EmsRegs Call(uint8_t ah) const;
};

}  // namespace okapi::platform
