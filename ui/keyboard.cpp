/*
 * Reads keyboard and timer state from the BIOS data area and the machine's keyboard. Flag queries
 * return -1 or 0. KeysWaiting measures the circular buffer from its head and tail words, and the
 * delays poll the tick counter.
 */
#include "ui/keyboard.h"

#include "platform/bios_data_area.h"
#include "platform/pc_keys.h"

namespace okapi::ui {

namespace {

namespace bda = platform::bda;

// Size of the circular key buffer; each key takes 2 bytes.
constexpr int kBufferBytes = bda::kKeyboardBufferEnd - bda::kKeyboardBuffer;

int16_t FlagSet(platform::Machine& machine, uint8_t mask) {
  return (machine.memory.Peek(bda::kSegment, bda::kKeyboardFlags) & mask) ? -1 : 0;
}

uint8_t TickLowByte(platform::Machine& machine) {
  return machine.memory.Peek(bda::kSegment, bda::kTicks);
}

}  // namespace

int16_t KeyPeek(platform::Machine& machine) {
  const auto key = machine.keyboard.Check();
  return key ? platform::keys::Code(*key) : int16_t{0};
}

int16_t AltDown(platform::Machine& machine) {
  return FlagSet(machine, bda::kAlt);
}

int16_t ShiftDown(platform::Machine& machine) {
  return FlagSet(machine, bda::kLeftShift | bda::kRightShift);
}

int16_t NumLockOn(platform::Machine& machine) {
  return FlagSet(machine, bda::kNumLock);
}

int16_t KeysWaiting(platform::Machine& machine) {
  const int head = machine.memory.PeekWord(bda::kSegment, bda::kKeyboardHead);
  const int tail = machine.memory.PeekWord(bda::kSegment, bda::kKeyboardTail);
  int bytes = tail - head;
  // When the tail has wrapped behind the head, adding the buffer size corrects it: a difference of
  // -6 gives kBufferBytes-6 bytes.
  if (bytes < 0) bytes += kBufferBytes;
  return static_cast<int16_t>(bytes / 2);
}

void DelayTicks(platform::Machine& machine, int16_t n) {
  // Each step waits for the low byte to change, so the first tick may be partial and n ticks last
  // between n-1 and n ticks.
  for (int16_t tick = 0; tick < n; ++tick) {
    const uint8_t start = TickLowByte(machine);
    while (TickLowByte(machine) == start) {
    }
  }
}

int32_t TickCount(platform::Machine& machine) {
  return static_cast<int32_t>(machine.memory.PeekDword(bda::kSegment, bda::kTicks));
}

void WaitForInput(platform::Machine& machine, uint32_t micros) {
  machine.BiosWait(micros);
}

KeyString InKey(platform::Machine& machine) {
  const auto key = machine.keyboard.Take();
  return key ? platform::keys::String(*key) : KeyString{};
}

}  // namespace okapi::ui
