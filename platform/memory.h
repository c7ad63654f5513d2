// The real-mode memory image of the stand-in PC: 1 MB plus the high memory area, addressed by
// segment:offset exactly as a DOS program addresses it. The interrupt vector table, the BIOS data
// area, text video memory and the ROM all live here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace okapi::platform {

struct FarPtr {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool operator==(const FarPtr&) const = default;
};

constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 4) + offset;
}

class Memory {
 public:
  static constexpr uint32_t kSize = 0x110000;  // 1 MB + 64 KB - 16 (rounded up)

  Memory();

  // Program accesses. Reading the keyboard or timer bytes of the BIOS data area first lets the
  // machine's "interrupts" run (see SetInputHook), as they would have run on a PC meanwhile.
  uint8_t Peek(uint16_t segment, uint16_t offset);
  uint16_t PeekWord(uint16_t segment, uint16_t offset);
  uint32_t PeekDword(uint16_t segment, uint16_t offset);
  void Poke(uint16_t segment, uint16_t offset, uint8_t value);
  void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
  void PokeDword(uint16_t segment, uint16_t offset, uint32_t value);

  // Raw access for the machine itself (BIOS, drivers, hardware): never runs the input hook.
  uint8_t& Byte(uint32_t linear) { return bytes_[linear % kSize]; }
  uint16_t Word(uint32_t linear) const;
  void SetWord(uint32_t linear, uint16_t value);
  uint32_t Dword(uint32_t linear) const;
  void SetDword(uint32_t linear, uint32_t value);
  // Copies `size` bytes from `linear` on (wrapping at the end of the image) into `destination`.
  void CopyOut(uint32_t linear, void* destination, size_t size) const;
  // Whether the `size` bytes from `linear` on (wrapping likewise) equal those at `bytes`.
  bool Matches(uint32_t linear, const void* bytes, size_t size) const;

  // Called, with the address, before a program read of the BIOS keyboard flags, keyboard
  // buffer or tick counter.
  void SetInputHook(std::function<void(uint32_t linear)> hook) { input_hook_ = std::move(hook); }

 private:
  void BeforeRead(uint32_t linear, uint32_t size);

  std::vector<uint8_t> bytes_;
  std::function<void(uint32_t)> input_hook_;
  bool in_hook_ = false;
};

}  // namespace okapi::platform
