/*
 * Answers the multiplex and XMS entry calls from public settings and private bookkeeping. Each
 * block is tracked in blocks_ as a handle and its size, and the free figure is recomputed on each
 * call as free_k minus their sum. Results follow the AX 1 success / AX 0 failure convention, with
 * the error in BL, built by Fail and Done. The HMA and the single UMB are each tracked by one
 * flag.
 */
#include "platform/xms_driver.h"

#include <algorithm>

namespace okapi::platform {

namespace {

constexpr uint16_t kInstallationCheck = 0x4300;
constexpr uint16_t kEntryPoint = 0x4310;
constexpr uint16_t kKilobyteFieldMax = 0xFFFF;

enum Function : uint8_t {
  kVersion = 0x00,
  kRequestHma = 0x01,
  kReleaseHma = 0x02,
  kQueryFree = 0x08,
  kAllocate = 0x09,
  kFree = 0x0A,
  kHandleInfo = 0x0E,
  kRequestUmb = 0x10,
};

// DX carries extra data on failure, such as the largest UMB size.
XmsRegs Fail(uint8_t error, uint16_t dx = 0) {
  return {0, error, dx};
}
XmsRegs Done(uint16_t bx = 0, uint16_t dx = 0) {
  return {1, bx, dx};
}

// 70000 KB is reported as 65535.
uint16_t KilobyteField(uint64_t kilobytes) {
  return static_cast<uint16_t>(std::min<uint64_t>(kilobytes, kKilobyteFieldMax));
}

}  // namespace

MultiplexRegs XmsDriver::Multiplex(uint16_t ax) const {
  if (installed && ax == kInstallationCheck) return {kInstalled, {}};
  if (installed && ax == kEntryPoint) return {static_cast<uint8_t>(ax & 0xFF), kEntry};
  // AL comes back unchanged, so an uninstalled driver answers 00h to 4300h instead of 80h.
  return {static_cast<uint8_t>(ax & 0xFF), {}};
}

uint64_t XmsDriver::LeftK() const {
  uint64_t used = 0;
  for (const auto& [handle, size] : blocks_) used += size;
  // Gives 0 instead of wrapping when the blocks exceed free_k.
  return used < free_k ? free_k - used : 0;
}

XmsRegs XmsDriver::AllocateBlock(uint16_t kilobytes) {
  // The handle limit is checked first, so a full table refuses even a 0 KB request.
  if (blocks_.size() >= handles) return Fail(kOutOfHandles);
  if (kilobytes > LeftK()) return Fail(kOutOfMemory);
  while (next_handle_ == 0 || blocks_.count(next_handle_)) ++next_handle_;
  const uint16_t handle = next_handle_++;
  blocks_[handle] = kilobytes;
  return Done(0, handle);
}

XmsRegs XmsDriver::Call(uint8_t ah, uint16_t dx) {
  switch (ah) {
    case kVersion:
      return {version, revision, static_cast<uint16_t>(hma_free ? 1 : 0)};
    case kRequestHma:
      if (!hma_free || hma_taken_) return Fail(kHmaInUse);
      hma_taken_ = true;
      return Done();
    case kReleaseHma:
      if (!hma_taken_) return Fail(kHmaNotAllocated);
      hma_taken_ = false;
      return Done();
    case kQueryFree: {
      const uint64_t left = LeftK();
      if (left == 0) return {0, kOutOfMemory, 0};
      // The largest-block and total fields get the same clamped figure.
      return {KilobyteField(left), 0, KilobyteField(left)};
    }
    case kAllocate:
      return AllocateBlock(dx);
    case kFree:
      if (blocks_.erase(dx) == 0) return Fail(kInvalidHandle);
      return Done();
    case kHandleInfo: {
      auto it = blocks_.find(dx);
      if (it == blocks_.end()) return Fail(kInvalidHandle);
      // Capped at FFh so it fits BL; BH stays 0.
      const auto free_handles = static_cast<uint16_t>(handles - blocks_.size());
      return Done(std::min<uint16_t>(free_handles, 0xFF), it->second);
    }
    case kRequestUmb: {
      // Once the UMB is taken, largest reads 0 and every later request fails with kNoUmb.
      const uint16_t largest = umb_taken_ ? 0 : umb_paragraphs;
      if (largest == 0) return Fail(kNoUmb);
      if (dx > largest) return Fail(kSmallerUmb, largest);
      umb_taken_ = true;
      // The whole block is granted whatever size DX asked for; BX holds the segment and DX the
      // size.
      return Done(kUmbSegment, largest);
    }
    default:
      return Fail(kNotImplemented);
  }
}

}  // namespace okapi::platform
