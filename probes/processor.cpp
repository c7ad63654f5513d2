/*
 * Tells the processor generation apart by writing flags bits and reading back what sticks. CpuType
 * does the machine side: it clears and then sets bits 12 to 15, and on a 386-class answer tries
 * flipping the alignment check bit of the 32-bit flags, restoring both registers afterwards.
 * CpuTypeFromFlags turns these readings into 86, 286, 386 or 486.
 */
#include "probes/processor.h"

namespace okapi::probes {

namespace {

constexpr uint16_t kHighFlags = 0xF000;

}  // namespace

int16_t CpuTypeFromFlags(uint16_t after_clearing, uint16_t after_setting, bool alignment_flips) {
  // Tested in this order: bits that stay set even after clearing mark an 8086 before the 286 test
  // is made.
  if ((after_clearing & kHighFlags) == kHighFlags) return 86;
  if ((after_setting & kHighFlags) == 0) return 286;
  return alignment_flips ? 486 : 386;
}

int16_t CpuType(platform::Machine& machine) {
  platform::Processor& cpu = machine.processor;
  const uint16_t saved = cpu.Flags();
  cpu.SetFlags(static_cast<uint16_t>(saved & ~kHighFlags));
  const uint16_t after_clearing = cpu.Flags();
  cpu.SetFlags(static_cast<uint16_t>(saved | kHighFlags));
  const uint16_t after_setting = cpu.Flags();
  bool alignment_flips = false;
  // Only a 386 or later has the 32-bit flags to try.
  if ((after_clearing & kHighFlags) != kHighFlags && (after_setting & kHighFlags) != 0) {
    const uint32_t kept = cpu.ExtendedFlags();
    cpu.SetExtendedFlags(kept ^ platform::Processor::kAlignmentCheck);
    alignment_flips = ((cpu.ExtendedFlags() ^ kept) & platform::Processor::kAlignmentCheck) != 0;
    // The 32-bit flags are put back before the 16-bit flags are restored.
    cpu.SetExtendedFlags(kept);
  }
  cpu.SetFlags(saved);
  return CpuTypeFromFlags(after_clearing, after_setting, alignment_flips);
}

std::string CpuTypeText(int16_t cpu_type) {
  // Example: 86 gives "8086", 486 gives "80486".
  return "80" + std::to_string(cpu_type);
}

}  // namespace okapi::probes
