// The processor's flags register as a program sees it through PUSHF/POPF (and PUSHFD/POPFD on a
// 386 or later). The generations differ in which bits keep what is written: an 8086 holds bits
// 12-15 set, a 286 in real mode holds them clear, a 386 cannot set the alignment check flag
// (bit 18) and a 486 can. Later processors behave as a 486.
#pragma once

#include <cstdint>

namespace okapi::platform {

enum class CpuGeneration { k8086, k286, k386, k486 };

class Processor {
 public:
  static constexpr uint32_t kAlignmentCheck = 0x40000;

  CpuGeneration generation = CpuGeneration::k486;

  uint16_t Flags() const { return static_cast<uint16_t>(eflags_); }  // PUSHF
  void SetFlags(uint16_t value);                                     // POPF
  // PUSHFD and POPFD, on a 386 or later only.
  uint32_t ExtendedFlags() const { return eflags_; }
  void SetExtendedFlags(uint32_t value);

 private:
  uint32_t eflags_ = 0x0002;  // bit 1 always reads set
};

}  // namespace okapi::platform
