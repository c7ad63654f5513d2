/*
 * Binds the memory, keyboard and mouse hooks to ServiceInterrupts, so input that arrived meanwhile
 * is there whenever a program reads it. Interrupt vectors live in the first kilobyte as offset
 * then segment, and host routines are found by the linear address a vector points to.
 */
#include "platform/machine.h"

#include <algorithm>

#include "platform/bios_data_area.h"

namespace okapi::platform {

namespace {
uint32_t VectorLinear(uint8_t number) {
  return 4u * number;
}
uint32_t Key(FarPtr p) {
  return Linear(p.segment, p.offset);
}
}  // namespace

Machine::Machine() {
  memory.SetInputHook([this](uint32_t linear) {
    constexpr uint32_t base = Linear(bda::kSegment, 0);
    // A read of the tick count marks the program as timing itself, so the next BiosWait also ends
    // when the count changes.
    if (linear >= base + bda::kTicks && linear <= base + bda::kMidnight) ticks_read_ = true;
    OnInputRead(linear);
  });
  keyboard.SetServiceHook([this] { ServiceInterrupts(); });
  mouse.SetServiceHook([this] { ServiceInterrupts(); });
}

void Machine::OnInputRead(uint32_t) {
  ServiceInterrupts();
}

void Machine::BiosWait(uint32_t micros) {
  const uint64_t deadline = WaitClockMicros() + micros;
  // The mark holds for one wait only.
  const bool counts_ticks = ticks_read_;
  ticks_read_ = false;
  constexpr uint32_t ticks_at = Linear(bda::kSegment, bda::kTicks);
  const uint32_t ticks = memory.Dword(ticks_at);
  for (;;) {
    if (ServiceForWait()) return;
    if (counts_ticks && memory.Dword(ticks_at) != ticks) return;
    const uint64_t now = WaitClockMicros();
    if (now >= deadline) return;
    // While ticks are counted, the sleep stops at the next tick so that its change is seen.
    SleepForInput(std::min(deadline - now, counts_ticks ? MicrosUntilTick() : UINT64_MAX));
  }
}

void Machine::Boot(bool mouse_installed) {
  for (int n = 0; n < 256; ++n) SetVector(static_cast<uint8_t>(n), kBiosIret);
  SetVector(0x24, kDosCriticalHandler);
  // Without a mouse, INT 33h stays null rather than pointing at the IRET stub.
  SetVector(0x33, mouse_installed ? kMouseDriverEntry : FarPtr{});
  constexpr uint32_t base = Linear(bda::kSegment, 0);
  memory.SetDword(base + bda::kTicks, 0);
  video.Boot();
  keyboard.Boot();
  const auto mode = video.GetMode();
  mouse.SetScreen(mode.ah_columns, video.Rows());
  mouse.Reset();
}

FarPtr Machine::GetVector(uint8_t number) {
  return {memory.Word(VectorLinear(number) + 2), memory.Word(VectorLinear(number))};
}

void Machine::SetVector(uint8_t number, FarPtr address) {
  memory.SetWord(VectorLinear(number), address.offset);
  memory.SetWord(VectorLinear(number) + 2, address.segment);
}

void Machine::InstallRoutine(FarPtr address, CriticalHandler handler) {
  routines_[Key(address)] = std::move(handler);
}

void Machine::RemoveRoutine(FarPtr address) {
  routines_.erase(Key(address));
}

CriticalAction Machine::RaiseCriticalError(const CriticalError& error) {
  const FarPtr vector = GetVector(0x24);
  // A routine installed where the INT 24h vector points gives the answer; otherwise the built-in
  // DOS prompt does.
  if (auto it = routines_.find(Key(vector)); it != routines_.end()) return it->second(error);
  return DosCriticalPrompt(error);
}

}  // namespace okapi::platform
