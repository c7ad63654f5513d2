// An XMS 3.0 driver: found through the multiplex interrupt (INT 2Fh AX=4300h, 4310h) and called
// at its far entry point with the function in AH. It hands out extended memory blocks by handle,
// keeps the handles it gave, lends the high memory area and upper memory. Kilobyte figures come
// back in the calls' 16-bit fields, which stop at 65535.
#pragma once

#include <cstdint>
#include <map>

#include "platform/memory.h"

namespace okapi::platform {

struct MultiplexRegs {  // INT 2Fh
  uint8_t al;
  FarPtr es_bx;
};

struct XmsRegs {  // the driver's answer; BL holds the error code when AX = 0
  uint16_t ax;
  uint16_t bx;
  uint16_t dx;
};

class XmsDriver {
 public:
  static constexpr FarPtr kEntry{0xC900, 0x0100};
  static constexpr uint8_t kInstalled = 0x80;
  static constexpr uint16_t kHandles = 32;
  static constexpr uint16_t kUmbSegment = 0xE000;
  // Error codes (BL).
  static constexpr uint8_t kNotImplemented = 0x80;
  static constexpr uint8_t kHmaInUse = 0x91;
  static constexpr uint8_t kHmaNotAllocated = 0x93;
  static constexpr uint8_t kOutOfMemory = 0xA0;
  static constexpr uint8_t kOutOfHandles = 0xA1;
  static constexpr uint8_t kInvalidHandle = 0xA2;
  static constexpr uint8_t kSmallerUmb = 0xB0;
  static constexpr uint8_t kNoUmb = 0xB1;

  bool installed = true;
  uint16_t version = 0x0300;   // BCD
  uint16_t revision = 0x0300;  // BCD
  bool hma_free = true;        // false: DOS holds the high memory area
  uint16_t handles = kHandles;
  uint64_t free_k = 0;          // extended memory not given out
  uint16_t umb_paragraphs = 0;  // the one upper memory block, 0: none

  MultiplexRegs Multiplex(uint16_t ax) const;  // INT 2Fh
  XmsRegs Call(uint8_t ah, uint16_t dx);       // the driver entry
  size_t HandlesInUse() const { return blocks_.size(); }

 private:
  XmsRegs AllocateBlock(uint16_t kilobytes);
  uint64_t LeftK() const;  // free memory less the blocks given out

  std::map<uint16_t, uint16_t> blocks_;  // handle -> size in KB
  uint16_t next_handle_ = 1;
  bool hma_taken_ = false;
  bool umb_taken_ = false;
};

}  // namespace okapi::platform
