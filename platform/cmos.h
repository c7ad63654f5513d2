// The CMOS set-up memory behind ports 70h (register select) and 71h (data).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace okapi::platform {

class Cmos {
 public:
  std::array<uint8_t, 128> registers{};

  uint8_t& operator[](size_t index) { return registers[index]; }

  // Port 70h: bit 7 masks NMI and is not part of the register number.
  void Select(uint8_t value);
  uint8_t Read() const { return registers[selected_]; }  // port 71h
  void Write(uint8_t value) { registers[selected_] = value; }

  // Both halves of a 16-bit figure kept as a low and a high register.
  void SetWord(uint8_t low_register, uint16_t value);

 private:
  uint8_t selected_ = 0;
};

}  // namespace okapi::platform
