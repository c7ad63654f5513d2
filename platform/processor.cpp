/*
 * Filters writes to the flags register by generation: only bits in WritableMask keep what is
 * written, bit 1 always reads set, and on an 8086 bits 12-15 are forced set.
 */
#include "platform/processor.h"

namespace okapi::platform {

namespace {

constexpr uint32_t kAlwaysSet = 0x0002;
constexpr uint32_t kStatusAndControl = 0x0FD5;  // CF PF AF ZF SF TF IF DF OF
constexpr uint32_t kIoplAndNestedTask = 0x7000;
constexpr uint32_t kHighNibble = 0xF000;

uint32_t WritableMask(CpuGeneration generation) {
  switch (generation) {
    case CpuGeneration::k8086:
    case CpuGeneration::k286:
      return kStatusAndControl;
    case CpuGeneration::k386:
      return kStatusAndControl | kIoplAndNestedTask;
    case CpuGeneration::k486:
      break;
  }
  // k486 breaks out to this full mask, the only one that includes alignment check.
  return kStatusAndControl | kIoplAndNestedTask | Processor::kAlignmentCheck;
}

}  // namespace

void Processor::SetFlags(uint16_t value) {
  // POPF replaces only the low 16 bits; the upper half, such as the alignment check flag, is kept.
  SetExtendedFlags((eflags_ & 0xFFFF0000u) | value);
}

void Processor::SetExtendedFlags(uint32_t value) {
  eflags_ = (value & WritableMask(generation)) | kAlwaysSet;
  if (generation == CpuGeneration::k8086) eflags_ |= kHighNibble;
}

}  // namespace okapi::platform
