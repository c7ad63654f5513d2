/*
 * Keeps the INT 16h key ring in the BIOS data area words themselves, so a program that reads them
 * directly sees the same state. Store writes at the tail and Take reads at the head, both stepping
 * through Next, while the pasted_ flags shadow the slots. Check runs the service hook first so
 * that keys arrived meanwhile are counted.
 */
#include "platform/keyboard_bios.h"

#include "platform/bios_data_area.h"

namespace okapi::platform {

namespace {
constexpr uint32_t kBda = Linear(bda::kSegment, 0);

uint16_t Next(uint16_t offset) {
  offset = static_cast<uint16_t>(offset + 2);
  return offset >= bda::kKeyboardBufferEnd ? bda::kKeyboardBuffer : offset;
}
}  // namespace

size_t KeyboardBios::Slot(uint16_t offset) {
  // Turns a buffer offset into a slot index: the word six bytes past the buffer start is slot 3.
  return (offset - bda::kKeyboardBuffer) / 2u % 16u;
}

void KeyboardBios::Boot() {
  pasted_ = {};
  last_taken_pasted_ = false;
  dropping_paste_ = false;
  memory_.SetWord(kBda + bda::kKeyboardHead, bda::kKeyboardBuffer);
  memory_.SetWord(kBda + bda::kKeyboardTail, bda::kKeyboardBuffer);
  memory_.SetWord(kBda + bda::kKeyboardBufferStartPtr, bda::kKeyboardBuffer);
  memory_.SetWord(kBda + bda::kKeyboardBufferEndPtr, bda::kKeyboardBufferEnd);
  memory_.Byte(kBda + bda::kKeyboardFlags) = 0;
  memory_.Byte(kBda + bda::kKeyboardFlags2) = 0;
}

std::optional<KeyPair> KeyboardBios::Check() {
  Service();
  const uint16_t head = memory_.Word(kBda + bda::kKeyboardHead);
  if (head == memory_.Word(kBda + bda::kKeyboardTail)) return std::nullopt;
  const uint16_t word = memory_.Word(kBda + head);
  return KeyPair{static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
}

std::optional<KeyPair> KeyboardBios::Take() {
  auto key = Check();
  if (key) {
    const uint16_t head = memory_.Word(kBda + bda::kKeyboardHead);
    // This is read before the head moves, because Store may reuse this slot.
    last_taken_pasted_ = pasted_[Slot(head)];
    memory_.SetWord(kBda + bda::kKeyboardHead, Next(head));
  }
  return key;
}

bool KeyboardBios::Store(KeyPair key, bool pasted) {
  // A dropped pasted key still reports success, so the caller does not beep.
  if (pasted && dropping_paste_) return true;
  if (!pasted) dropping_paste_ = false;
  const uint16_t tail = memory_.Word(kBda + bda::kKeyboardTail);
  const uint16_t next = Next(tail);
  // The buffer is full when the tail would meet the head. One slot stays empty so that head equal
  // to tail means empty.
  if (next == memory_.Word(kBda + bda::kKeyboardHead)) return false;
  memory_.SetWord(kBda + tail, static_cast<uint16_t>((key.scan << 8) | key.ascii));
  pasted_[Slot(tail)] = pasted;
  memory_.SetWord(kBda + bda::kKeyboardTail, next);
  return true;
}

void KeyboardBios::DropPaste() {
  dropping_paste_ = true;
  // The typed keys among the waiting ones stay, in their order.
  std::array<uint16_t, 16> kept{};
  size_t count = 0;
  const uint16_t tail = memory_.Word(kBda + bda::kKeyboardTail);
  for (uint16_t at = memory_.Word(kBda + bda::kKeyboardHead); at != tail; at = Next(at)) {
    if (!pasted_[Slot(at)]) kept[count++] = memory_.Word(kBda + at);
  }
  // The typed keys are rewritten from the head onward, and the tail is set just past the last one.
  uint16_t at = memory_.Word(kBda + bda::kKeyboardHead);
  for (size_t i = 0; i < count; ++i, at = Next(at)) {
    memory_.SetWord(kBda + at, kept[i]);
    pasted_[Slot(at)] = false;
  }
  memory_.SetWord(kBda + bda::kKeyboardTail, at);
}

int KeyboardBios::Count() {
  const int head = memory_.Word(kBda + bda::kKeyboardHead);
  const int tail = memory_.Word(kBda + bda::kKeyboardTail);
  const int bytes = tail - head;
  // When the tail has wrapped behind the head, the ring size is added. With the head 28 and the
  // tail 4 bytes past the start, -24 + 32 = 8 bytes, which is 4 keys.
  return (bytes < 0 ? bytes + (bda::kKeyboardBufferEnd - bda::kKeyboardBuffer) : bytes) / 2;
}

uint8_t KeyboardBios::Flags() {
  return memory_.Byte(kBda + bda::kKeyboardFlags);
}

void KeyboardBios::SetFlags(uint8_t flags) {
  memory_.Byte(kBda + bda::kKeyboardFlags) = flags;
}

}  // namespace okapi::platform
