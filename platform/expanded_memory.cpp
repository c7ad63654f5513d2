/*
 * Plays a LIM expanded memory manager from its public fields. Install writes the driver header
 * that a program's name check reads, SetPagesFor turns memory sizes into page counts, and Call
 * answers INT 67h from whatever the fields hold at that moment.
 */
#include "platform/expanded_memory.h"

#include <algorithm>

namespace okapi::platform {

namespace {

constexpr uint8_t kStatus = 0x40;
constexpr uint8_t kGetPageFrame = 0x41;
constexpr uint8_t kGetPageCounts = 0x42;
constexpr uint8_t kGetVersion = 0x46;

// Counts whole 16K pages, capped at 2048: 1000K gives 62, and 65536K gives 2048.
uint16_t Pages(uint64_t kilobytes) {
  return static_cast<uint16_t>(
      std::min<uint64_t>(kilobytes / ExpandedMemory::kPageK, ExpandedMemory::kMaxPages));
}

}  // namespace

void ExpandedMemory::Install(Memory& memory) const {
  if (!installed) return;
  const uint32_t header = Linear(kEntry.segment, 0);
  // Clears the header up to the entry at offset 12h. The eight-byte name at 0Ah ends exactly
  // there, and no terminating zero is written.
  for (uint32_t i = 0; i < kEntry.offset; ++i) memory.Byte(header + i) = 0;
  memory.SetDword(header, 0xFFFFFFFF);  // the last driver of the chain
  for (int i = 0; kName[i] != '\0'; ++i) {
    memory.Byte(header + kNameOffset + i) = static_cast<uint8_t>(kName[i]);
  }
}

void ExpandedMemory::SetPagesFor(uint64_t total_k, uint64_t available_k) {
  total_pages = Pages(total_k);
  // Free pages never exceed the total.
  free_pages = std::min(total_pages, Pages(available_k));
}

EmsRegs ExpandedMemory::Call(uint8_t ah) const {
  switch (ah) {
    case kStatus:
      return {kOk, 0, 0, 0};
    case kGetPageFrame:
      // BX holds the frame segment only when frame_status is OK; otherwise it is 0.
      return {frame_status, 0, static_cast<uint16_t>(frame_status == kOk ? kPageFrame : 0), 0};
    case kGetPageCounts:
      return {kOk, 0, free_pages, total_pages};
    case kGetVersion:
      return {kOk, version_bcd, 0, 0};
    default:
      return {kInvalidFunction, 0, 0, 0};
  }
}

}  // namespace okapi::platform
