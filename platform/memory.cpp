/*
 * Keeps the PC's memory as one flat byte image in which every address is reduced modulo kSize, so
 * raw accesses wrap at the image end. Program reads (Peek, PeekWord, PeekDword) first go through
 * BeforeRead, which runs the input hook when the bytes read touch the BIOS keyboard flags and
 * buffer or the tick count and midnight flag. Program writes and the raw accessors never run the
 * hook. Words and dwords are stored low byte first.
 */
#include "platform/memory.h"

#include <algorithm>
#include <cstring>

#include "platform/bios_data_area.h"

namespace okapi::platform {

namespace {

// Both ranges are half-open, so a word read at end - 1 still counts as overlapping because its
// first byte lies inside.
bool Overlaps(uint32_t linear, uint32_t size, uint32_t first, uint32_t end) {
  return linear < end && linear + size > first;
}

// The bytes a BIOS keeps current from its interrupt handlers: keyboard flags and buffer, ticks.
bool IsInputByte(uint32_t linear, uint32_t size) {
  constexpr uint32_t base = Linear(bda::kSegment, 0);
  // The tick range ends one past kMidnight, so reading the midnight flag byte also runs the hook.
  return Overlaps(linear, size, base + bda::kKeyboardFlags, base + bda::kKeyboardBufferEnd) ||
         Overlaps(linear, size, base + bda::kTicks, base + bda::kMidnight + 1);
}

}  // namespace

Memory::Memory() : bytes_(kSize, 0) {}

void Memory::BeforeRead(uint32_t linear, uint32_t size) {
  // in_hook_ stops recursion: a program read made while the hook is running does not run the hook
  // a second time.
  if (input_hook_ && !in_hook_ && IsInputByte(linear, size)) {
    // Cleared on every way out, a throwing hook included, so the next read runs it again.
    struct Reentry {
      bool& flag;
      ~Reentry() { flag = false; }
    } reentry{in_hook_};
    in_hook_ = true;
    input_hook_(linear);
  }
}

uint8_t Memory::Peek(uint16_t segment, uint16_t offset) {
  const uint32_t linear = Linear(segment, offset);
  BeforeRead(linear, 1);
  return Byte(linear);
}

uint16_t Memory::PeekWord(uint16_t segment, uint16_t offset) {
  const uint32_t linear = Linear(segment, offset);
  BeforeRead(linear, 2);
  return Word(linear);
}

uint32_t Memory::PeekDword(uint16_t segment, uint16_t offset) {
  const uint32_t linear = Linear(segment, offset);
  BeforeRead(linear, 4);
  return Dword(linear);
}

void Memory::Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  Byte(Linear(segment, offset)) = value;
}

void Memory::PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  SetWord(Linear(segment, offset), value);
}

void Memory::PokeDword(uint16_t segment, uint16_t offset, uint32_t value) {
  SetDword(Linear(segment, offset), value);
}

uint16_t Memory::Word(uint32_t linear) const {
  // The highest segment:offset, FFFF:FFFF, is linear 10FFEFh, below kSize, so program accesses
  // never wrap; only raw addresses at kSize - 1 or above take bytes from the start of the image.
  return static_cast<uint16_t>(bytes_[linear % kSize] | (bytes_[(linear + 1) % kSize] << 8));
}

void Memory::SetWord(uint32_t linear, uint16_t value) {
  bytes_[linear % kSize] = static_cast<uint8_t>(value);
  bytes_[(linear + 1) % kSize] = static_cast<uint8_t>(value >> 8);
}

uint32_t Memory::Dword(uint32_t linear) const {
  return Word(linear) | (static_cast<uint32_t>(Word(linear + 2)) << 16);
}

void Memory::SetDword(uint32_t linear, uint32_t value) {
  SetWord(linear, static_cast<uint16_t>(value));
  SetWord(linear + 2, static_cast<uint16_t>(value >> 16));
}

void Memory::CopyOut(uint32_t linear, void* destination, size_t size) const {
  auto* out = static_cast<uint8_t*>(destination);
  linear %= kSize;
  while (size > 0) {
    // Each pass copies up to the image end and then restarts at 0; for example, kSize - 2 with
    // size 5 copies 2 bytes and then 3.
    const size_t chunk = std::min<size_t>(size, kSize - linear);
    std::memcpy(out, bytes_.data() + linear, chunk);
    out += chunk;
    size -= chunk;
    linear = 0;
  }
}

bool Memory::Matches(uint32_t linear, const void* bytes, size_t size) const {
  const auto* in = static_cast<const uint8_t*>(bytes);
  linear %= kSize;
  while (size > 0) {
    const size_t chunk = std::min<size_t>(size, kSize - linear);
    // Returns false at the first chunk that differs, so bytes past it are never compared.
    if (std::memcmp(in, bytes_.data() + linear, chunk) != 0) return false;
    in += chunk;
    size -= chunk;
    linear = 0;
  }
  return true;
}

}  // namespace okapi::platform
